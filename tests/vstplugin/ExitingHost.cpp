// A host that exits with two instances of the plug-in still open, half a second after it closed an
// editor, and whose own shutdown then takes two seconds, as a large host's does. Ends with 0 unless the
// plug-in could not be loaded; a crash or a sanitizer's report while it exits ends it otherwise.

#include "EffectEditor.h"
#include "VstHost.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
constexpr auto closedEditorToExit = std::chrono::milliseconds (500);
constexpr auto hostsOwnShutdown = std::chrono::seconds (2);

// The instances the host leaves open: never closed, and where the leak checker sees them.
VstHostedEffect* leftOpen[2] = {};

void shutDownTheHostsOwnWork()
{
    std::this_thread::sleep_for (hostsOwnShutdown);
}
} // namespace

#if defined(__SANITIZE_THREAD__)
// Once an editor has been open, JUCE's timer thread runs until the last instance closes, as in any JUCE
// plug-in; a host that exits before then destroys JUCE's statics under it: the lock that the thread
// takes between its sleeps, and the holder that it set for itself as it started. That is JUCE's own
// way and harmless here, since nothing else uses them any more. Anything else the plug-in leaves
// racing its host's exit is still reported.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:juce::Timer::TimerThread\nmutex:juce::Timer::TimerThread\nrace:CurrentThreadHolder\n";
}
#endif

int main()
{
    // Registered before the library loads, so it runs after the library's static destructors.
    std::atexit (shutDownTheHostsOwnWork);

    for (auto& instance : leftOpen)
    {
        std::string error;
        instance = VstHostedEffect::load (HALVORN_VST_PLUGIN, error).release();
        if (instance == nullptr)
        {
            std::fprintf (stderr, "%s\n", error.c_str());
            return 2;
        }
        instance->dispatch (EffectOpcode::open);
    }

    EditorRect* rect = nullptr;
    leftOpen[0]->dispatch (EffectOpcode::editorQueryBounds, 0, 0, &rect);
    leftOpen[0]->dispatch (EffectOpcode::editorIdleTick);
    leftOpen[0]->dispatch (EffectOpcode::editorCloseView);

    std::this_thread::sleep_for (closedEditorToExit);
    std::exit (0);
}
