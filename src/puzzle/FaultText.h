#pragma once
// The stage tools' fault and error texts (English, as the log and the tools print them) in the
// player's language, for the editor and the "Your stages" page. A text is looked up whole, else
// matched against the known forms with their {} parts; the parts (names, numbers, an inner
// fault) are put back, an inner fault translated in turn. A text of no known form stays as it is.
#include <string>

namespace quorvale {

std::string TranslateFault(const std::string& english);

}  // namespace quorvale
