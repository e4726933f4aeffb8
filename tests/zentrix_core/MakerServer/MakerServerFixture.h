#pragma once
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/PercentEncoding.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempHome.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A fresh home, the run loop on the manual clock, a key window for alerts, the log captured, and an HTTPS
// server on the loopback that the shared client trusts, answering through `answer` (200 and an empty body
// until a test sets it).
class MakerServerTest : public TempHome {
protected:
    using Reply = LoopbackHttpServer::Reply;
    using Request = LoopbackHttpServer::Request;

    std::function<Reply(const Request&)> answer = [](const Request&) { return Reply{}; };
    std::unique_ptr<LoopbackHttpServer> server;
    std::shared_ptr<ui::Window> window;
    ui::Application& app = ui::Application::shared();

    void SetUp() override
    {
        TempHome::SetUp();
        m_log = std::make_unique<LogCapture>();
        dispatch::RunLoop::main().useManualClock();
        app.resetForTesting();
        ui::DeviceModel::apply(ui::DeviceModel::defaultModel());
        window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
        window->makeKeyAndVisible();
        server = std::make_unique<LoopbackHttpServer>(
            [this](const Request& request) {
                std::lock_guard lock(m_answerMutex);
                return answer(request);
            },
            LoopbackHttpServer::Transport::Tls);
    }

    void TearDown() override
    {
        server.reset();
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        window.reset();
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        app.resetForTesting();
        m_log.reset();
        TempHome::TearDown();
    }

    void setAnswer(std::function<Reply(const Request&)> handler)
    {
        std::lock_guard lock(m_answerMutex);
        answer = std::move(handler);
    }

    // Waits (on the main run loop, a few seconds at most) until the server has had `count` requests.
    bool waitForRequests(size_t count)
    {
        return dispatch::RunLoop::main().runUntil([&] { return server->requests().size() >= count; });
    }

    // The path of a request and its query's pairs, decoded.
    static std::pair<std::string, net::QueryItems> split(const std::string& target)
    {
        const size_t mark = target.find('?');
        if (mark == std::string::npos)
            return {target, {}};
        return {target.substr(0, mark), net::parseQuery(target.substr(mark + 1)).valueOr({})};
    }

    std::vector<std::string> logLines() { return m_log->lines(); }
    void clearLog() { m_log->clear(); }
    bool logged(const std::string& part) { return m_log->containsPart(part); }

    // The frontmost alert, or null.
    static std::shared_ptr<ui::AlertPanelView> frontAlert()
    {
        auto alerts = ui::AlertPanelView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }

private:
    std::unique_ptr<LogCapture> m_log;
    std::mutex m_answerMutex;   // guards answer: the server's thread calls it
};
