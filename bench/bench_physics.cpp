// One physics step and a batch of line casts on a board of the game's size: 9 × 13 floor tiles,
// a ring of walls with a few inside, the kinematic piece sliding across, 30 falling blocks.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace quorvale;

enum Layer { kFloor = 8, kWall = 9, kPlayer = 10, kDebris = 12, kTrigger = 13 };
constexpr int kColumns = 9;
constexpr int kRows = 13;
constexpr int kBlocks = 30;
constexpr int kCasts = 10000;

struct Board {
    Engine engine;
    PhysicsWorld& world = engine.AddSystem<PhysicsWorld>();
    SceneObject& root = engine.CreateObject("Board");
    SceneObject* piece = nullptr;
    std::vector<RigidBody*> blocks;
    int walls = 0;

    SceneObject& Box(const char* tag, int layer, const glm::vec3& position, const glm::vec3& size) {
        SceneObject& object = engine.CreateObject(tag, &root.GetTransform());
        object.tag = tag;
        object.layer = layer;
        object.GetTransform().SetLocalPosition(position);
        object.AddComponent<BoxCollider>().size = size;
        return object;
    }

    // debrisTouchesFloor: blocks also test against the tiles they pass, the worst case for the
    // exact box test; the game lets them touch only the trigger.
    explicit Board(bool debrisTouchesFloor) {
        for (int x = 0; x < kColumns; ++x)
            for (int z = 0; z < kRows; ++z) Box("TileFloor", kFloor, {x, 0, z}, glm::vec3(1.0f));
        for (int x = -1; x <= kColumns; ++x)
            for (int z = -1; z <= kRows; ++z)
                if (x == -1 || z == -1 || x == kColumns || z == kRows || (x % 3 == 1 && z % 4 == 2)) {
                    Box("Wall", kWall, {x, 1, z}, glm::vec3(1.0f));
                    ++walls;
                }
        Box("DestroyTrigger", kTrigger, {4, -10, 6}, {100, 1, 100});

        piece = &Box("Player", kPlayer, {0, 1, 0}, {0.8f, 1.0f, 0.8f});
        piece->AddComponent<RigidBody>().isKinematic = true;

        std::mt19937 random(7);
        std::uniform_real_distribution<float> spin(-3.0f, 3.0f);
        for (int i = 0; i < kBlocks; ++i) {
            SceneObject& block = Box("Untagged", kDebris, {i % kColumns, -0.3f, (i * 5) % kRows}, glm::vec3(1.0f));
            auto& body = block.AddComponent<RigidBody>();
            // Spinning in place inside the board: every step meets turned boxes among the tiles.
            body.useGravity = false;
            body.angularVelocity = {spin(random), spin(random), spin(random)};
            blocks.push_back(&body);
        }
        for (int layer = 0; layer < LayerMask::kLayerCount; ++layer)
            world.SetLayerCollision(kDebris, layer, layer == kTrigger || (debrisTouchesFloor && layer == kFloor));
    }
};

void PhysicsStep(benchmark::State& state, bool debrisTouchesFloor) {
    Board board(debrisTouchesFloor);
    Transform& piece = board.piece->GetTransform();
    int step = 0;
    for (auto _ : state) {
        // The piece slides to and fro along the first row, a tenth of a cell per step.
        const int phase = step++ % 160;
        piece.SetLocalPositionX(static_cast<float>(phase < 80 ? phase : 160 - phase) * 0.1f);
        board.world.PhysicsStep(Engine::kFixedDeltaTime);
        benchmark::ClobberMemory();
    }
    state.counters["colliders"] = static_cast<double>(kColumns * kRows + board.walls + 2 + kBlocks);
    state.counters["contacts"] = static_cast<double>(board.world.ContactCount());
}

void BM_PhysicsStep(benchmark::State& state) { PhysicsStep(state, false); }
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepDebrisTouchesFloor(benchmark::State& state) { PhysicsStep(state, true); }
BENCHMARK(BM_PhysicsStepDebrisTouchesFloor)->Unit(benchmark::kMicrosecond);

void BM_LineCasts(benchmark::State& state) {
    Board board(false);
    struct Cast {
        glm::vec3 start;
        glm::vec3 end;
        int mask;
    };
    // The game's casts: slides along the four axes against walls, and the probe down to the floor.
    std::vector<Cast> casts;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> column(0, kColumns - 1);
    std::uniform_int_distribution<int> row(0, kRows - 1);
    const glm::vec3 directions[] = {{100, 0, 0}, {-100, 0, 0}, {0, 0, 100}, {0, 0, -100}, {0, -1, 0}};
    for (int i = 0; i < kCasts; ++i) {
        const glm::vec3 start(column(random), 1, row(random));
        const glm::vec3& direction = directions[i % 5];
        casts.push_back({start, start + direction,
                         direction.y < 0 ? LayerMask::kDefaultRaycastLayers : LayerMask::Of(kWall)});
    }
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        RaycastHit hit;
        for (const Cast& cast : casts) hits += board.world.LineCast(cast.start, cast.end, hit, cast.mask) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["casts"] = kCasts;
    state.counters["hits"] = hits;
    // Seconds per cast.
    state.counters["per_cast"] = benchmark::Counter(
        static_cast<double>(kCasts), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LineCasts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
