#pragma once
// Share codes: a stage description written as a short text that survives URLs and chat. A code is
// "Q", its format version, then Crockford base-32 characters (digits and capitals without I, L, O
// and U): two that give the length of the rest, the board packed bit by bit, and a check of 25 bits.
// Decoding ignores case, spaces and hyphens, and reads I and L as 1, O as 0.
#include "puzzle/StageDataObject.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale {

// The format version written into every code.
inline constexpr int STAGE_CODE_VERSION = 1;
// Longer texts are refused unread. The largest board the rule model holds fits well within it.
inline constexpr std::size_t MAX_STAGE_CODE_CHARS = 1000;

// The code of a description; nothing, with the reason in error, when the description cannot be
// written as one (a cell off the whole-number grid or too far out, heights other than the shipped
// ones, a board wider than 128 cells, more than 31 portals).
std::optional<std::string> EncodeStageCode(const StageDataObject& data, std::string& error);

// The description a code holds; nothing, with a message a player can act on, when the text is
// empty, too long, not a code, of a newer version, cut short, mistyped (its check fails) or
// inconsistent. A decoded description is not yet checked for play: see CheckStage.
std::optional<StageDataObject> DecodeStageCode(std::string_view code, std::string& error);

}  // namespace quorvale
