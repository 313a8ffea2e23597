#pragma once
// Where a program of the game finds what is installed beside it. The game and the stage tool look
// from their own place, <prefix>/games or <prefix>/bin, to <prefix>/share/quorvale; the build tree
// links the same places, so the programs hold no path of the tree they were built in.
#include <filesystem>

namespace quorvale {

// The folder of the running program; empty when /proc/self/exe cannot be read.
std::filesystem::path ProgramFolder();

// <prefix>/share/quorvale for the running program: assets/ and stages/ live there.
std::filesystem::path InstalledDataFolder();

// The game's binary beside the running program: <prefix>/games/quorvale.
std::filesystem::path InstalledGame();

}  // namespace quorvale
