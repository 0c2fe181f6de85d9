// The door's access to USERS.DAT and WORDS.DAT in the current directory. Every failure ends
// the door through KitFatalError with a message naming the file, the operation and the error.
//
// Several nodes run the door on the same files at once. The caller's record is found,
// appended and written back under an exclusive whole-file lock on USERS.DAT (the user-file
// manager takes the same lock while it replaces the file), so two nodes never append at the
// same position, and a write-back first checks that the record at CallerRecordNumber still
// holds the caller's name, finding the caller again by name (or appending) when the manager
// has moved the records meanwhile. USERS.DAT is read in large blocks, and the lock is held
// only while the file is scanned and written.
//
// WORDS.DAT follows the lock protocol of common/puzzle_locks.h: every transfer of a record
// under its short guard, and an attempt's puzzle under the door's play hold from the take to
// the last write. The file stays open for the visit and is opened again only when its name
// stands for another file now (a new WORDS.DAT put in place), so other nodes' writes are
// seen at every read.
#pragma once

#include <cstdint>
#include <vector>

#include "common/phrase_record.h"
#include "common/user_record.h"

namespace kwazzle {

// Opens USERS.DAT and then WORDS.DAT for the visit (Door.UsersFd, Door.WordsFd).
void OpenDoorDataFiles();
// Close the file opened at start-up; a failed close is fatal. Nothing when it is not open.
void CloseWordsFile();
void CloseUsersFile();

// ---- WORDS.DAT ----

// Read puzzle `number`'s record (record number-1) into `out`; false when the file holds no
// such record.
bool ReadPuzzle(std::int32_t number, PhraseRecord& out);
// Whether puzzle `number`'s PlayLock is live: a door on another node holds its play hold. A
// PlayLock nobody holds was left by a door killed during an attempt and bars nobody.
bool PlayLockIsLive(std::int32_t number);
// The records from puzzle `first` on, as many as one block holds, read at once under one
// guard (for the views); empty when the file ends before `first`.
void ReadPuzzleBlock(std::int32_t first, std::vector<PhraseRecord>& out);
// Take puzzle `number` for play: take its play hold, then under the guard read the record
// afresh and, when it is still unsolved, write it back with PlayLock = `mark` (over a stale
// mark) and put the fresh copy in `out`. False (nothing written, nothing held) when another
// node holds it or it was solved meanwhile. The hold is kept until EndPuzzlePlay.
bool TakePuzzleForPlay(std::int32_t number, std::uint8_t mark, PhraseRecord& out);
// Write `record` as puzzle `number`'s record during the attempt this door holds.
void WritePuzzle(std::int32_t number, const PhraseRecord& record);
// The attempt's last write, then the play hold given back.
void EndPuzzlePlay(std::int32_t number, const PhraseRecord& record);

// ---- USERS.DAT ----

// Start-up when USERS.DAT is missing: create it (never over a file another node created a
// moment ago) holding the caller's fresh record; sets Door.CallerRecord and
// Door.CallerRecordNumber. False when the file existed after all.
bool CreateUserFileWithCaller();
// Find the caller by name (first record with all 25 places equal) or append a fresh record;
// sets Door.CallerRecord and Door.CallerRecordNumber. Returns true when the caller was new.
// An append the disk cannot take leaves the file as it was (no part-record) and is fatal.
bool FindOrRegisterCaller();
// Write Door.CallerRecord back (see above).
void WriteCallerRecord();
// Every record of USERS.DAT, in file order (for the scoreboard).
std::vector<UserRecord> ReadAllPlayers();

}  // namespace kwazzle
