/*
 * Turns an English fault text into the player's language by undoing its formatting, translating
 * the template and formatting it again. The first call that reaches the form search compiles every
 * entry of kForms into a regular expression, and later calls share that list. TranslateFault tries
 * the whole text in the catalogue, then the forms in table order, and calls itself on each
 * captured part, so a fault nested in another is translated from the outside in. Text that matches
 * nothing comes back unchanged, which is also how names and numbers end the recursion.
 */
#include "puzzle/FaultText.h"

#include "platform/i18n/Translation.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <regex>
#include <string_view>
#include <vector>

namespace quorvale {

namespace {

// The forms of the stage code, the stage store, the checker, the rule model and the import, most
// particular first: "{}: {}" (a subject and its fault) comes last.
constexpr const char* kForms[] = {
    // Importing a code.
    TrNoop("the code's stage cannot be played: {}"),
    TrNoop("the code's stage is too large to prove clearable (the search gave up after {} positions)"),
    TrNoop("{} (and {} more)"),
    // Reading a code.
    TrNoop("this text is too long for a stage code ({} characters; a code has at most {})"),
    TrNoop("'{}' (character {}) is not part of any stage code"),
    TrNoop("character {} is not part of any stage code"),
    TrNoop("this code is too long ({} characters; a stage code has at most {})"),
    TrNoop("this code was made by a newer version of the game (code version {}); update the game to play it"),
    TrNoop("the stage code is cut short: {} of its {} characters are there; copy the whole code"),
    TrNoop("the stage code has {} characters too many; copy only the code"),
    TrNoop("the stage code does not hold a sound board: {}"),
    TrNoop("a code holds at most {} portals"),
    TrNoop("a code holds boards up to {} cells a side"),
    TrNoop("the board's code would be longer than {} characters"),
    // The stage store.
    TrNoop("a stage name has at most {} characters"),
    TrNoop("no stage named '{}'"),
    TrNoop("a stage named '{}' is there already"),
    TrNoop("cannot rename '{}': {}"),
    TrNoop("cannot delete '{}': {}"),
    TrNoop("cannot write {}: {}"),
    TrNoop("cannot make {}: {}"),
    TrNoop("{} is larger than a stage file may be"),
    // The checker and the rule model.
    TrNoop("start at {} is not a Path cell"),
    TrNoop("coin at {} is not on a Path cell"),
    TrNoop("coin at {} is on the start cell and is taken before play opens"),
    TrNoop("rock at {} is not on a Path cell"),
    TrNoop("rock at {} is on the start cell"),
    TrNoop("rock at {} shares its cell with another rock"),
    TrNoop("portal at {} leads to id {}, which no portal has"),
    TrNoop("two rocks on the cell ({}, {})"),
    TrNoop("{} coins, more than the model's {}"),
    TrNoop("{} rocks, more than the model's {}"),
    TrNoop("{} Path cells, more than the model's {}"),
    TrNoop("the stage's floor is larger than the editor's {} × {} cells"),
    TrNoop("{}: {}"),
};

// Texts that only ever come whole (looked up by Tr as they are), listed for the catalogues.
[[maybe_unused]] constexpr const char* kWhole[] = {
    TrNoop("the code's stage"),
    TrNoop("the code's stage cannot be cleared: no sequence of moves collects every coin"),
    TrNoop("this is not a stage code: stage codes begin with Q1"),
    TrNoop("the stage code is empty"),
    TrNoop("the stage code is cut short: it ends after its first characters"),
    TrNoop("the stage code holds no board"),
    TrNoop("the stage code is damaged: its check does not match (a character was changed or mistyped)"),
    TrNoop("a stage needs a name"),
    TrNoop("a stage name starts with a letter, a digit or '_'"),
    TrNoop("a stage name holds only letters, digits, spaces, '-' and '_'"),
    TrNoop("there are no coins, so the stage can never be cleared"),
    TrNoop("the stage has no floor"),
    TrNoop("a coin is not on a floor cell of its own"),
    TrNoop("a rock is not on a floor cell of its own"),
    TrNoop("the start is not on a floor cell of its own"),
    TrNoop("a portal shares its cell with a coin, a rock or the start"),
    TrNoop("the stage's portals are not numbered 1 up, each once"),
    TrNoop("the stage's portals are linked in a way the editor does not make (pairs or one chain)"),
};

// One entry of kForms beside its compiled pattern. The English text is kept because it is both the
// catalogue key and the fallback format string, so its places must line up one to one with the
// pattern's groups.
struct Form {
    const char* english;
    std::regex pattern;
};

// Built once, on first use, since compiling the patterns is costly. The list keeps the order of
// kForms, which the first-match search relies on.
const std::vector<Form>& Forms() {
    static const std::vector<Form> forms = [] {
        std::vector<Form> out;
        for (const char* english : kForms) {
            std::string pattern;
            for (std::string_view rest = english; !rest.empty();) {
                if (rest.starts_with("{}")) {
                    // At least one character, as few as possible: the leftmost split wins, so "A:
                    // B: C" against "{}: {}" gives "A" and "B: C", and the second part is split
                    // again by the recursive call. An empty part matches no form.
                    pattern += "(.+?)";
                    rest.remove_prefix(2);
                    continue;
                }
                // The rest of a form is literal text, so regex operators are escaped: "{} (and {}
                // more)" becomes "(.+?) \(and (.+?) more\)". Without this its parentheses would
                // add a group and shift the parts.
                if (std::string_view(R"(\^$.|?*+()[]{})").find(rest.front()) != std::string_view::npos) pattern += '\\';
                pattern += rest.front();
                rest.remove_prefix(1);
            }
            out.push_back({english, std::regex(pattern)});
        }
        return out;
    }();
    return forms;
}

}  // namespace

std::string TranslateFault(const std::string& english) {
    if (english.empty()) return english;
    if (const char* whole = Tr(english.c_str()); english != whole) return whole;
    for (const Form& form : Forms()) {
        std::smatch match;
        // The pattern must cover the whole text, and the first form that does decides the result;
        // no later form is tried.
        if (!std::regex_match(english, match, form.pattern)) continue;
        const char* translated = Tr(form.english);
        // Only a form the catalogue has changes the text; an inner fault may still be translated.
        fmt::dynamic_format_arg_store<fmt::format_context> parts;
        // Starts at 1 because match 0 is the entire text and would recurse forever. Each form has
        // literal text around its places, so a part is always shorter than its source. For "coin
        // at (2, 3) is not on a Path cell (and 4 more)" the parts are the coin fault, translated
        // in turn, and "4". Numbers are passed as strings too.
        for (std::size_t i = 1; i < match.size(); ++i) parts.push_back(TranslateFault(match[i].str()));
        try {
            return fmt::vformat(translated, parts);
        } catch (const fmt::format_error&) {
            // A catalogue's form with other places than the English one: the English form.
            return fmt::vformat(form.english, parts);
        }
    }
    return english;
}

}  // namespace quorvale
