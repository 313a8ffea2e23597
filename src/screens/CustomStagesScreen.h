#pragma once
// "Your stages", opened from the stage grid: the stages kept in the data folder's stages/, a row
// each with its best time, to play, edit, rename (to the name in the name field) or delete (a
// second press confirms); and a field that imports a share code, proven clearable on a worker
// thread before anything is stored. A modal overlay: Escape or Close shuts it.
#include "platform/runtime/Behaviour.h"

#include <future>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

class InputField;
class Label;
class SceneObject;

class CustomStagesScreen : public Behaviour {
public:
    static constexpr int kRows = 4;
    struct Row {
        SceneObject* object = nullptr;
        Label* name = nullptr;
        Label* best = nullptr;
        Label* deleteText = nullptr;
    };
    std::vector<Row> Rows;
    SceneObject* Panel = nullptr;
    InputField* NameField = nullptr;
    InputField* CodeField = nullptr;
    Label* Message = nullptr;
    Label* PageLabel = nullptr;
    // Says how to get a first stage while there is none.
    Label* EmptyLabel = nullptr;

    void Update() override;

    // With `enterCode`, the keyboard goes to the code field ("Enter a code" on the grid).
    void Open(bool enterCode = false);
    void Close();
    bool IsOpen() const;
    void Page(int step);
    void Play(int row);
    void Edit(int row);
    void Rename(int row);
    void Remove(int row);
    void Paste();
    void Import();

    // What the panel last said (for the state dump).
    static const std::string& Said();

private:
    void Refresh();
    void Say(const std::string& text);
    std::optional<std::string> NameAt(int row) const;

    std::vector<std::string> _names;
    int _page = 0;
    int _armedDelete = -1;
    bool _focusCode = false;
    struct Imported {
        bool ok = false;
        std::string name;
        std::string error;
    };
    std::optional<std::future<Imported>> _import;
};

}  // namespace quorvale
