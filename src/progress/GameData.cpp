#include "progress/GameData.h"

namespace quorvale {

std::string GameData::Password;

}  // namespace quorvale
