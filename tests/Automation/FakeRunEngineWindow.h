/*
 * Turns each callback into an entry in a public container that a test reads afterwards, and gives
 * back the results the test set beforehand. A timer is just a map entry, so nothing here ever
 * fires it.
 */
#pragma once
// The run engine's window for tests: timers, states, sounds and notices recorded, nothing shown.
#include "Automation/RunEngine.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class FakeWindow : public IRunEngineWindow {
public:
    // Setting an id again replaces its interval, so the map holds one entry for each timer still
    // running.
    void SetTimer(int id, UINT milliseconds) override { timers[id] = milliseconds; }
    void KillTimer(int id) override { timers.erase(id); }
    void RunStateChanged(int state, const CString& /*statusText*/) override { states.push_back(state); }
    long LogListHandle() const override { return 1021; }
    bool PlaySoundFile(const CString& path) override {
        sounds.emplace_back(path.GetString());
        return soundPlays;
    }
    void WriteNewOrderNotice(const CStringArray& sites) override {
        std::vector<std::string> names;
        for (int i = 0; i < sites.GetSize(); ++i)
            names.emplace_back(sites[i].GetString());
        notices.push_back(names);
    }
    void LongStep(bool started) override {
        longSteps.push_back(started);
        // Back at 0 once each started step has ended; two starts and one end leave 1.
        depth += started ? 1 : -1;
        // Called last, so the hook already finds its own step in longSteps and depth.
        if (onLongStep)
            onLongStep(started);
    }
    void AskAssistantQuestion(const CString& message, bool& answer) override {
        questions.emplace_back(message.GetString());
        if (answerQuestions)
            answer = *answerQuestions;
    }
    bool Has(int id) const { return timers.count(id) != 0; }

    std::map<int, UINT> timers;
    std::vector<int> states;
    std::vector<std::string> sounds;
    bool soundPlays = true;
    std::vector<std::vector<std::string>> notices;
    std::vector<bool> longSteps;
    int depth = 0;
    std::function<void(bool started)> onLongStep;
    std::vector<std::string> questions;
    // The answer given; none: the offered one stands.
    std::optional<bool> answerQuestions;
};
