#pragma once

#include <QVariant>

#include <chrono>

// What decides whether a tab may sleep.
struct TabFacts
{
    bool current = false;        // the tab the window shows
    bool audible = false;        // playing sound
    bool loading = false;
    bool developer_tools = false;
    // Asked of the page itself:
    bool typed = false;          // text typed and not sent
    bool capturing = false;      // camera, microphone or screen in use
    bool opener = false;         // opened by a page that can still reach it
};

// Tabs that must stay awake whatever their age.
bool may_sleep(const TabFacts &facts);
// Why such a tab stays awake, in words for the user; empty when it may sleep.
QString awake_reason(const TabFacts &facts);

// The page's answer to `page_question_script()` read into `facts`; false
// when the page gave no answer of that shape (it then stays awake).
bool read_page_answer(const QVariant &answer, TabFacts &facts);
// Asks the page, in its own world, what only it knows.
QString page_question_script();

// How long a tab must go unseen before it is frozen or discarded; zero: never.
struct SleepTimes
{
    std::chrono::minutes freeze{5};
    std::chrono::minutes discard{30};
};

enum class SleepStep { none, freeze, discard };

// What an unseen tab is due for after `unseen`, in the state it is in.
SleepStep sleep_step(std::chrono::milliseconds unseen, bool frozen, const SleepTimes &times);
