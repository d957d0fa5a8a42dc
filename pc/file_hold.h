#pragma once
// How the file system holds a file for a run: one side for POSIX and one for Windows (posix/ and
// windows/, chosen by the build).
namespace pc {

// Takes the file system's hold of the open file `fd` for this run, kept until its last
// descriptor is closed: false when another run holds it. True where the file system keeps none.
bool HoldByFileSystem(int fd);

}  // namespace pc
