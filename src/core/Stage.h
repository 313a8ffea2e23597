#pragma once
// What every layer knows of the stage set: how many stages there are and the status each has in
// the progress store.
namespace quorvale {

// Stages are numbered 1 to STAGE_COUNT.
inline constexpr int STAGE_COUNT = 82;

constexpr bool IsStageNumber(int stage) { return stage >= 1 && stage <= STAGE_COUNT; }
// The nearest stage number to `stage`.
constexpr int ClampStage(int stage) { return stage < 1 ? 1 : stage > STAGE_COUNT ? STAGE_COUNT : stage; }

// A stage's status as stored: locked, open (cleared or reachable), or current (played next).
enum class StageStatus : int { Locked = 0, Open = 1, Current = 2 };

}  // namespace quorvale
