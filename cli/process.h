// What the command line needs from the operating system, one implementation for POSIX and one
// for Windows: its arguments as UTF-8, file names, standard streams without conversion, reading
// a whole file, and opening the window.
//
// On Linux the arguments and file names are the bytes as given, taken to be UTF-8; on Windows
// the arguments come from the wide command line (the narrow argv would lose every character
// outside the ANSI code page) and file names go to the system as UTF-16, so "零件.nc" and
// "１２毫米" arrive whole on both.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The arguments after the program name, as UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// A UTF-8 file name as the system's own path.
std::filesystem::path NativePath(const std::string& utf8);

// Standard input and output pass bytes unchanged: CR LF stays CR LF.
void UseBinaryStandardStreams();

// Writes all the bytes; false when the stream refuses some (a full disk, a closed pipe).
bool WriteAll(std::FILE* stream, std::string_view bytes);

// Prints a UTF-8 line on standard error (a Windows console gets it as UTF-16, so it reads).
void PrintErrorLine(std::string_view utf8);

// The file opened for reading bytes, or null.
std::FILE* OpenForReading(const std::string& utf8Path);

// The whole content of the file, or of standard input for "-"; nothing when it cannot be
// opened or read to the end.
std::optional<std::string> ReadWholeFile(const std::string& utf8Path);

// Replaces this process by the window program, which lies beside this executable or, once
// installed, in the package's libexec folder; hands it `argv` unchanged. Returns only when
// there is no window to open, after saying so on standard error, with the exit status to end with.
// Windows replaces no process: there the window program beside this executable is started with
// the arguments as they were written and waited for, and its exit status is returned.
int OpenWindow(char** argv);

}  // namespace cli
