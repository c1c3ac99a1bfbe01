/*
 * These tests load the plug-in library through a RecordingHost, which records each request the
 * plug-in makes so a test can count them with requestsWith. They check what the loaded record and
 * opcodes report, that a host lacking a version is refused, and that close answers one. The
 * remaining tests cover reloading after the last instance goes, hosts exiting at staggered moments
 * after an editor closed, and concurrent loading on several threads. loadPlugin's result is
 * compared with nullptr, so each test asserts on it before use.
 */
#include "LoadedPlugin.h"
#include "EffectEditor.h"

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

// Passed to posix_spawn so each spawned host inherits this test process's environment.
extern char** environ;

TEST (PluginLoad, TheRecordAHostSees)
{
    RecordingHost host;
    auto plugin = loadPlugin (host);
    ASSERT_NE (plugin, nullptr);
    const auto& record = plugin->record();

    EXPECT_EQ (record.magic, 0x56737450);
    EXPECT_EQ (record.flags, 0x31);
    EXPECT_EQ (record.version, 300);
    EXPECT_EQ (record.uniqueID, fourCharCode ("hvrn"));
    EXPECT_EQ (record.numInputs, 2);
    EXPECT_EQ (record.numOutputs, 2);
    EXPECT_EQ (record.numPrograms, 24);
    EXPECT_EQ (record.numParameters, 5);
    EXPECT_EQ (record.initialDelay, 0);
    // The version is asked for exactly once while loading; the refusal test shows a zero answer
    // makes loading fail.
    EXPECT_EQ (host.requestsWith (HostOpcode::getMasterVersion).size(), 1u);

    plugin->dispatch (EffectOpcode::open);
    // Opening must leave the flags read at load time unchanged.
    EXPECT_EQ (record.flags, 0x31) << "the processor has an editor";
}

TEST (PluginLoad, NamesCategoryAndCapabilities)
{
    RecordingHost host;
    auto plugin = loadPlugin (host);
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getText (EffectOpcode::getEffectName), "Halvorn");
    EXPECT_EQ (plugin->getText (EffectOpcode::getVendorString), "TEVRAL Soft");
    EXPECT_EQ (plugin->getText (EffectOpcode::getProductString), "Halvorn");
    EXPECT_EQ (plugin->dispatch (EffectOpcode::getVendorVersion), 0x30000);
    EXPECT_EQ (plugin->dispatch (EffectOpcode::getPlugCategory), 1);
    EXPECT_EQ (plugin->dispatch (EffectOpcode::getGetTailSize), 0);
    EXPECT_EQ (plugin->dispatch (EffectOpcode::getVstVersion), 2400);

    char midi[] = "receiveVstMidiEvent";
    // canDo has three answers: -1 for MIDI event receiving, which is declined, and 0 for a
    // capability it does not know.
    EXPECT_EQ (plugin->dispatch (EffectOpcode::canDo, 0, 0, midi), -1);
    char unknown[] = "somethingElse";
    EXPECT_EQ (plugin->dispatch (EffectOpcode::canDo, 0, 0, unknown), 0);

    // Resuming never asks the host for MIDI events.
    plugin->dispatch (EffectOpcode::suspendOrResume, 0, 1);
    EXPECT_TRUE (host.requestsWith (HostOpcode::wantEvents).empty());
    EXPECT_EQ (host.requestsWith (HostOpcode::getCurrentProcessLevel).size(), 1u);
}

TEST (PluginLoad, AHostThatCannotTellItsVersionIsRefused)
{
    RecordingHost host;
    // With a version answer of 0, load returns nullptr; the count of one shows the request is not
    // retried.
    host.versionAnswer = 0;
    std::string error;
    EXPECT_EQ (VstHostedEffect::load (HALVORN_VST_PLUGIN, error, host.handler()), nullptr);
    EXPECT_EQ (host.requestsWith (HostOpcode::getMasterVersion).size(), 1u);
}

TEST (PluginLoad, CloseDeletesTheEffectAndAnswersOne)
{
    RecordingHost host;
    auto plugin = loadPlugin (host);
    ASSERT_NE (plugin, nullptr);
    plugin->dispatch (EffectOpcode::open);
    plugin->dispatch (EffectOpcode::suspendOrResume, 0, 1);
    EXPECT_EQ (plugin->dispatch (EffectOpcode::close), 1);
}

// Hosts unload the library once its last instance is closed, and may load it again later in the same
// process. The library stays mapped, since a thread of JUCE's may still be finishing inside it.
TEST (PluginLoad, LoadedAgainAfterItsLibraryWasUnloaded)
{
    std::vector<float> firstOutput;
    for (int round = 0; round < 2; ++round)
    {
        RecordingHost host;
        auto plugin = loadPlugin (host);
        ASSERT_NE (plugin, nullptr);
        plugin->dispatch (EffectOpcode::open);
        // The sample rate travels in the float opt argument, not in value.
        plugin->dispatch (EffectOpcode::setSampleRate, 0, 0, nullptr, 44100.0f);
        plugin->dispatch (EffectOpcode::suspendOrResume, 0, 1);

        EditorRect* rect = nullptr;
        // The plug-in writes a pointer to its bounds through ptr, hence &rect; a nonzero answer
        // means it has an editor.
        ASSERT_NE (plugin->dispatch (EffectOpcode::editorQueryBounds, 0, 0, &rect), 0) << "round " << round;
        ASSERT_NE (rect, nullptr);
        EXPECT_EQ (rect->right, 430) << "round " << round;
        EXPECT_EQ (plugin->dispatch (EffectOpcode::editorIdleTick), 0);

        std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
        // A one-sample impulse processed in place, with the same channels as input and output,
        // must leave some nonzero sample among 4096, and round 1 must match round 0 exactly, so
        // nothing from the earlier load carries over.
        left[0] = 1.0f;
        float* channels[] = { left.data(), right.data() };
        plugin->processReplacing (channels, channels, static_cast<std::int32_t> (left.size()));
        EXPECT_NE (std::count (left.begin(), left.end(), 0.0f), static_cast<long> (left.size())) << "round " << round;
        if (round == 0)
            firstOutput = left;
        else
            EXPECT_EQ (left, firstOutput) << "a new first instance sounds like the first one did";

        plugin.reset();
        // RTLD_NOLOAD yields a handle only if the library is still mapped; dlclose then drops the
        // reference this probe added.
        void* stillMapped = dlopen (HALVORN_VST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE (stillMapped, nullptr) << "round " << round << ": the library went with its last instance";
        if (stillMapped != nullptr)
            dlclose (stillMapped);
    }
}

// Hosts exit at any moment after an editor closed, with instances open or right after their last close
// returned, while the editor's timers and JUCE's run down; their own shutdown takes a while. All of
// them end normally, with no sanitizer's report.
TEST (PluginLoad, HostsExitAtEveryMomentAfterAnEditorClosed)
{
    // Delays run from 0 to 1140 ms in 60 ms steps, each with one host exiting with instances open
    // and one after closing them: 40 processes.
    constexpr int moments = 20;
    constexpr int momentStepMs = 60;
    std::vector<pid_t> hosts;
    for (int moment = 0; moment < moments; ++moment)
        for (const char* instances : { "open", "closed" })
        {
            auto delay = std::to_string (moment * momentStepMs);
            char* arguments[] = { const_cast<char*> (HALVORN_EXITING_HOST), delay.data(), const_cast<char*> (instances), nullptr };
            // emplace_back gives posix_spawn a slot for the child's pid.
            ASSERT_EQ (posix_spawn (&hosts.emplace_back(), HALVORN_EXITING_HOST, nullptr, nullptr, arguments, environ), 0);
        }

    // One 60 s deadline is shared by all hosts; each is polled with WNOHANG every 10 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    for (const auto host : hosts)
    {
        int status = -1;
        pid_t ended = 0;
        while ((ended = waitpid (host, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        // A host still running at the deadline is killed and reaped; status stays -1, so the
        // expectation fails as hung.
        if (ended == 0)
        {
            kill (host, SIGKILL);
            waitpid (host, nullptr, 0);
        }
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "wait status " << status << " (-1: hung)";
    }
}

TEST (PluginLoad, ManyInstancesOnManyThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> loaded { 0 };

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&loaded] {
            for (int round = 0; round < 5; ++round)
            {
                RecordingHost host;
                auto first = loadPlugin (host);
                auto second = loadPlugin (host);
                // A failed load ends that thread's rounds early, leaving the total short of 40.
                if (first == nullptr || second == nullptr)
                    return;
                first->dispatch (EffectOpcode::suspendOrResume, 0, 1);
                std::vector<float> left (256, 0.25f), right (256, -0.25f);
                float* channels[] = { left.data(), right.data() };
                first->processReplacing (channels, channels, 256);
                // The second instance is destroyed first and never processes audio.
                second.reset();
                first.reset();
                loaded += 2;
            }
        });

    for (auto& thread : threads)
        thread.join();

    // 4 threads × 5 rounds × 2 instances.
    EXPECT_EQ (loaded, 40);
}
