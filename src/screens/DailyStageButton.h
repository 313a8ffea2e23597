#pragma once
// The stage grid's "Daily stage": plays the daily stage of today (UTC) as a guest stage whose
// clears keep the day's best time. Home and Next on it come back to the grid, and the run goes on
// with the shipped stages.
#include "screens/ButtonAssisstant.h"

#include <functional>
#include <memory>
#include <string>

namespace quorvale {

struct StageDataObject;

class DailyStageButton : public ButtonAssisstant {
public:
    // Makes the daily stage of a day ("YYYY-MM-DD"), or nothing with the reason. The program sets
    // it: the generator lives with the stage tools, above the screens.
    using Maker = std::function<std::shared_ptr<const StageDataObject>(const std::string& day, std::string& error)>;
    static void SetMaker(Maker maker);

    // The button's text: the day, and its best time once cleared.
    void Start() override;

    // True while the daily stage chosen on the grid is the guest stage.
    static bool IsPlayedFromGrid();
    // Ends a daily stage chosen on the grid: the run goes back to the shipped stages. True when
    // there was one.
    static bool Leave();

protected:
    void OnClickButton() override;
};

}  // namespace quorvale
