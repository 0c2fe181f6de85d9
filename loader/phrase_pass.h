// The loader's pass over puzzles 1..PhraseCount of WORDS.DAT: a solved or missing record gets
// the next phrase of the list as a fresh record, and every record passed is unlocked.
#pragma once

#include <cstdint>
#include <string>

#include "common/io_status.h"
#include "loader/phrase_list.h"

namespace kwazzle {

// A trailing part-record within the pass's reach (the file holds fewer than `phrase_count`
// whole records and some bytes more) is a read error (100). Checked before anything is
// changed, so a damaged file is reported with the data file, the backup and the phrase list
// untouched. A part-record beyond `phrase_count` is never reached and is left alone.
IoStatus CheckPassReach(int fd, std::int16_t phrase_count, const std::string& name);

// The pass on the open file `fd`, by the lock protocol of common/puzzle_locks.h: a record
// whose play lock is live (a caller is playing it) is left as it is; every other record is
// read, changed and written under its guard, so no letter a door revealed is written over.
// Stops, leaving that record and the later ones as they are, when the list runs out of
// phrases for a record that needs one. Records beyond `phrase_count` are never touched; a
// record that keeps its phrase keeps every byte but the lock, a damaged length byte included
// (readers bound it themselves).
IoStatus LoadPhrases(int fd, std::int16_t phrase_count, PhraseList& list, const std::string& name);

}  // namespace kwazzle
