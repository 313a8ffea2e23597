// A preloaded probe for whole-process desktop figures, the same for the game and the empty-window
// reference: it counts the frames a program presents (calls of SDL_GL_SwapWindow, passed on to
// SDL) and writes, at chosen moments, the process's CPU time (user + system of all its threads,
// from getrusage) and the frames so far. Set before starting the program:
//   FRAME_PROBE_OUT    file the lines go to
//   FRAME_PROBE_MARKS  comma-separated seconds after the probe loads, e.g. "2,5,8"
// Lines: "first <seconds>" once the first frame is presented (CLOCK_REALTIME, seconds since the
// epoch), "mark <seconds> <frames> <cpu seconds>" at each mark, "exit <frames> <cpu seconds>
// <peak RSS in KiB>" when the program ends, then "swap <seconds>" for each presented frame
// (seconds after the probe loaded; kept in memory until the end, so the run pays no writes).
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static std::atomic<long> g_frames{0};
static std::atomic<int> g_first{0};
static FILE* g_out;
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static struct timespec g_loaded;
static const long kSwapsKept = 1L << 17;
static double g_swaps[kSwapsKept];

static double SinceLoaded() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - g_loaded.tv_sec) + (double)(now.tv_nsec - g_loaded.tv_nsec) * 1e-9;
}

static double CpuSeconds(struct rusage* usage) {
    getrusage(RUSAGE_SELF, usage);
    return (double)usage->ru_utime.tv_sec + (double)usage->ru_utime.tv_usec * 1e-6 + (double)usage->ru_stime.tv_sec +
           (double)usage->ru_stime.tv_usec * 1e-6;
}

static void Write(const char* text) {
    if (!g_out) return;
    pthread_mutex_lock(&g_lock);
    fputs(text, g_out);
    fflush(g_out);
    pthread_mutex_unlock(&g_lock);
}

extern "C" void SDL_GL_SwapWindow(void* window) {
    using Swap = void (*)(void*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    real(window);
    const long frame = g_frames.fetch_add(1);
    if (frame < kSwapsKept) g_swaps[frame] = SinceLoaded();
    if (g_first.exchange(1) == 0) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        char line[64];
        snprintf(line, sizeof line, "first %.6f\n", (double)now.tv_sec + (double)now.tv_nsec * 1e-9);
        Write(line);
    }
}

static void* Marks(void* list) {
    char* rest = static_cast<char*>(list);
    for (char* item = strtok_r(rest, ",", &rest); item; item = strtok_r(NULL, ",", &rest)) {
        const double at = atof(item);
        struct timespec wake = g_loaded;
        wake.tv_sec += (time_t)at;
        wake.tv_nsec += (long)((at - (double)(time_t)at) * 1e9);
        if (wake.tv_nsec >= 1000000000L) {
            wake.tv_sec += 1;
            wake.tv_nsec -= 1000000000L;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, NULL) != 0) {
        }
        struct rusage usage;
        const double cpu = CpuSeconds(&usage);
        char line[96];
        snprintf(line, sizeof line, "mark %s %ld %.6f\n", item, g_frames.load(), cpu);
        Write(line);
    }
    return NULL;
}

static void AtExit() {
    struct rusage usage;
    const double cpu = CpuSeconds(&usage);
    char line[96];
    snprintf(line, sizeof line, "exit %ld %.6f %ld\n", g_frames.load(), cpu, usage.ru_maxrss);
    Write(line);
    if (!g_out) return;
    const long kept = g_frames.load() < kSwapsKept ? g_frames.load() : kSwapsKept;
    for (long i = 0; i < kept; ++i) fprintf(g_out, "swap %.6f\n", g_swaps[i]);
    fflush(g_out);
}

__attribute__((constructor)) static void Load() {
    clock_gettime(CLOCK_MONOTONIC, &g_loaded);
    const char* out = getenv("FRAME_PROBE_OUT");
    if (!out || !*out) return;
    g_out = fopen(out, "a");
    if (!g_out) return;
    atexit(AtExit);
    const char* marks = getenv("FRAME_PROBE_MARKS");
    if (marks && *marks) {
        pthread_t thread;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_create(&thread, &attributes, Marks, strdup(marks));
        pthread_attr_destroy(&attributes);
    }
}
