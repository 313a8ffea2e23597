#pragma once
// What every layer knows of the stage set: how many stages there are and the status each has in
// the progress store.
namespace quorvale {

// Stages are numbered 1 to STAGE_COUNT: the number of entries in tools/stages/manifest.json, which
// the build passes in. Adding a stage is adding its entry there (CONTRIBUTING.md says how).
#ifndef QUORVALE_STAGE_COUNT
#error "QUORVALE_STAGE_COUNT comes from the build (the length of tools/stages/manifest.json)"
#endif
inline constexpr int STAGE_COUNT = QUORVALE_STAGE_COUNT;

constexpr bool IsStageNumber(int stage) { return stage >= 1 && stage <= STAGE_COUNT; }
// The nearest stage number to `stage`.
constexpr int ClampStage(int stage) { return stage < 1 ? 1 : stage > STAGE_COUNT ? STAGE_COUNT : stage; }

// A stage's status as stored: locked, open (cleared or reachable), or current (played next).
enum class StageStatus : int { Locked = 0, Open = 1, Current = 2 };

}  // namespace quorvale
