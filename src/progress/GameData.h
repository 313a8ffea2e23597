#pragma once
// A text held in memory for the run beside UserData; empty at start, not read by the game.
#include <string>

namespace quorvale {

class GameData {
public:
    static std::string Password;
};

}  // namespace quorvale
