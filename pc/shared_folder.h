#pragma once
// The folder a run writes its form in, as the host knows it. The nodes of a board run the
// program in one folder at the same time; each run holds the files it writes until it ends, as
// files were held on a DOS network drive, so that no run takes what another run still uses.
// Whether a name is held by another run is answered here alone, for every host.
namespace pc {

// Set by the host before the run: true where other callers' runs share the folder (a door).
// False until a host says so: a run on a terminal or in a window has the folder to itself.
void SetFolderShared(bool shared);
bool FolderShared();

// Takes this run's hold on an open file, kept until its last descriptor is closed: false when
// another run holds it. On a file system that keeps no holds, every run gets its hold.
bool TakeHold(int fd);

// Set by a host whose runs share the folder through something other than the file system's
// locks (the tabs of a browser, each with its own copy of the folder): takes the hold of the open
// file `fd` for this run, false when another run has the file's name. Null for the file
// system's own locks.
void SetHoldTaker(bool (*take_hold)(int fd));

}  // namespace pc
