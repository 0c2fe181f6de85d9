// The floor programs: for each program measured, the least a program could do for the same
// file work and the same bytes to the caller or console, so the benchmark can set the two
// side by side. Plain POSIX calls, large blocks, one write per screen; nothing checked beyond
// what the work needs. Each returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace kwazzle::bench {

// `door CONFIG SYSDIR`: the door's start (PCBOARD.SYS, the configuration, USERS.DAT scanned
// for the caller under a lock, WORDS.DAT opened), then its menu with a puzzle number (turns
// that each write the puzzle record), S (the caller's record written, USERS.DAT read and
// ranked, the first page) and C (WORDS.DAT read, the chart paged once), and Q (the caller's
// record and PCBOARD.SYS written back). It speaks the door's prompts, so one script drives
// both.
int FloorDoor(const std::vector<std::string>& args);
// `kzblt NAME`: USERS.DAT read and ranked, both bulletins written and put in place.
int FloorBulletin(const std::vector<std::string>& args);
// `kzadd LIST CONFIG`: the list copied to WORDS.BAK, 80 records filled from it, the rest
// streamed back over the list.
int FloorLoader(const std::vector<std::string>& args);
// `kzsysop`: USERS.DAT read, every player listed, the answers read, the file written anew.
int FloorManager(const std::vector<std::string>& args);

}  // namespace kwazzle::bench
