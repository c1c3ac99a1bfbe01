// A host that opens and closes an editor, waits DELAY_MS, and exits with its two instances still open,
// or, given "closed", right after closing them. Its own shutdown then takes two seconds, as a large
// host's does. A crash or a sanitizer's report while it exits ends it with other than 0.
// Usage: vst_exiting_host DELAY_MS open|closed

#include "EffectEditor.h"
#include "VstHost.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
// The instances the host leaves open: never closed, and where the leak checker sees them.
VstHostedEffect* instances[2] = {};
} // namespace

#if defined(__SANITIZE_THREAD__)
// JUCE's timer thread runs from the first editor to the last instance, as in any JUCE plug-in, so exit
// destroys JUCE's statics under it: its lock, and the holder it set for itself as it started. Nothing
// else uses them by then. Any other race with exit is still reported.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:juce::Timer::TimerThread\nmutex:juce::Timer::TimerThread\nrace:CurrentThreadHolder\n";
}
#endif

int main (int argc, char* argv[])
{
    if (argc != 3)
        return 2;

    // Registered before the library loads, so it runs after the library's static destructors.
    std::atexit ([] { std::this_thread::sleep_for (std::chrono::seconds (2)); });

    for (auto& instance : instances)
    {
        std::string error;
        instance = VstHostedEffect::load (HALVORN_VST_PLUGIN, error).release();
        if (instance == nullptr)
            return 2;
        instance->dispatch (EffectOpcode::open);
    }

    EditorRect* rect = nullptr;
    instances[0]->dispatch (EffectOpcode::editorQueryBounds, 0, 0, &rect);
    instances[0]->dispatch (EffectOpcode::editorIdleTick);
    instances[0]->dispatch (EffectOpcode::editorCloseView);

    std::this_thread::sleep_for (std::chrono::milliseconds (std::atoi (argv[1])));
    if (std::string (argv[2]) == "closed")
        for (auto* instance : instances)
            instance->close();
    std::exit (0);
}
