#pragma once
// One stand-in for each interface the search and download code asks of the
// window and its browsers. Each records what it was asked, and has hooks a
// test sets to act in the middle of a run.
//
//   test::FakeBrowser web;                 pages from web.serve(address)
//   test::FakeSearchView view;             view.box = "kedi"; ... view.pages
//   SearchRun(context, view, web, hosts).Start();
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "search/SearchRun.h"
#include "settings/Browser.h"

namespace pelorin::test {

// An API that answers from a script: the replies in the order given, and
// the addresses asked for kept.
struct ScriptedFetcher : ApiFetcher {
    ApiReply Get(const std::string& address) override {
        asked.push_back(address);
        if (onGet) onGet();
        if (replies.empty()) return {0, "", "nothing scripted"};
        ApiReply reply = replies.front();
        replies.pop_front();
        return reply;
    }
    std::deque<ApiReply> replies;
    std::vector<std::string> asked;
    std::function<void()> onGet;
};

inline ApiReply Ok(std::string body) { return {200, std::move(body), ""}; }

// The window's message loop: counts its turns and runs `onPump` on each.
class FakePump : public MessagePump {
  public:
    int pumped = 0;
    std::function<void()> onPump;

    void ProcessMessages() override {
        ++pumped;
        if (onPump) onPump();
    }
};

// A browser whose document is `serve` applied to the address last asked
// for (none while `serve` is unset). A load ends at once, at the address
// asked for, except load number `neverEnds` (1-based), which never ends.
class FakeBrowser : public Browser, public MessagePump {
  public:
    std::function<std::string(const std::string&)> serve;
    int neverEnds = 0;  // 0 for none

    std::vector<std::string> addresses;  // every Navigate, in order
    int pumped = 0;

    void Navigate(const std::string& url) override {
        addresses.push_back(url);
        loading_ = true;
        EndLoad();
    }
    int ReadyState() const override {
        if (addresses.empty()) return 0;
        return loading_ ? 1 : 4;
    }
    std::optional<std::string> Document() override {
        if (addresses.empty() || !serve) return std::nullopt;
        return serve(addresses.back());
    }
    std::string LocationURL() const override { return location_; }
    void WaitForChange(std::chrono::milliseconds) override {}
    void ProcessMessages() override {
        ++pumped;
        if (loading_) EndLoad();
    }

  private:
    void EndLoad() {
        if (static_cast<int>(addresses.size()) == neverEnds) return;
        loading_ = false;
        location_ = addresses.back();
    }

    bool loading_ = false;
    std::string location_ = "about:blank";
};

// The search window: a search box the test fills, and a record of what the
// run showed, in order. `onPump` runs on each message-loop turn, `onPage`
// after each page with its number.
class FakeSearchView : public SearchRunView {
  public:
    std::string box;
    std::vector<std::string> events;          // "animation on", "stop shown", ...
    std::vector<std::pair<int, bool>> pages;  // each page's number and the parser's answer
    std::function<void()> onPump;
    std::function<void(int)> onPage;

    std::string SearchBoxText() const override { return box; }
    void ShowStopPicture(bool running) override {
        events.push_back(running ? "stop shown" : "stop hidden");
    }
    void SetAnimation(bool on) override { events.push_back(on ? "animation on" : "animation off"); }
    void PageParsed(int k, bool more) override {
        pages.emplace_back(k, more);
        if (onPage) onPage(k);
    }
    void ProcessMessages() override {
        if (onPump) onPump();
    }
};

}  // namespace pelorin::test
