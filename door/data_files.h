// The door's access to USERS.DAT and WORDS.DAT in the current directory. Every failure ends
// the door through KitFatalError with a message naming the file, the operation and the error.
//
// Several nodes run the door on the same files at once. The caller's record is found,
// appended and written back under an exclusive whole-file lock on USERS.DAT (the user-file
// manager takes the same lock while it replaces the file), so two nodes never append at the
// same position, and a write-back first checks that the record at CallerRecordNumber still
// holds the caller's name, finding the caller again by name (or appending) when the manager
// has moved the records meanwhile.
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
// such record. Re-opens the file first, so what other nodes wrote is seen.
bool ReadPuzzle(std::int32_t number, PhraseRecord& out);
// Write `record` as puzzle `number`'s record.
void WritePuzzle(std::int32_t number, const PhraseRecord& record);
// Take puzzle `number` for play: under an exclusive lock, read the record afresh and, when it
// is still unsolved and unlocked, write it back with PlayLock = `mark` and put the fresh copy
// in `out`. False (nothing written) when another node took or solved it meanwhile.
bool TakePuzzleForPlay(std::int32_t number, std::uint8_t mark, PhraseRecord& out);

// ---- USERS.DAT ----

// Start-up when USERS.DAT is missing: create it (never over a file another node created a
// moment ago) holding the caller's fresh record; sets Door.CallerRecord and
// Door.CallerRecordNumber. False when the file existed after all.
bool CreateUserFileWithCaller();
// Find the caller by name (first record with all 25 places equal) or append a fresh record;
// sets Door.CallerRecord and Door.CallerRecordNumber. Returns true when the caller was new.
bool FindOrRegisterCaller();
// Write Door.CallerRecord back (see above).
void WriteCallerRecord();
// Every record of USERS.DAT, in file order (for the scoreboard).
std::vector<UserRecord> ReadAllPlayers();

}  // namespace kwazzle
