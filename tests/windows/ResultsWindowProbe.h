// Reads what a results window shows, as a person would see it, for the
// results window tests; and a fixture with the real engine, a fake server and
// the store.
#pragma once

#include "widgets/WrappingLabel.h"
#include "widgets/WrappingText.h"
#include "windows/FailureLine.h"
#include "windows/FloatWindowButton.h"
#include "windows/ReadRequestResultsWindow.h"

#include "engine/EngineStore.h"
#include "engine/EventLoopTask.h"
#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

class ResultsWindowProbe {
public:
    explicit ResultsWindowProbe(ReadRequestResultsWindow* window)
        : m_window(window) {}

    template <class T = QWidget> T* part(const char* name) const {
        T* found = m_window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool shows(const char* name) const { return part(name)->isVisibleTo(m_window); }
    // A label's text, or a wrapping text's.
    QString text(const char* name) const {
        QWidget* found = part(name);
        if (const auto* wrapping = qobject_cast<WrappingText*>(found)) {
            return wrapping->text();
        }
        if (const auto* wrapping = qobject_cast<WrappingLabel*>(found)) {
            return wrapping->text();
        }
        const auto* label = qobject_cast<QLabel*>(found);
        return label != nullptr ? label->text() : QString();
    }

    // The failure line beneath the values, or an empty text when none shows.
    QString failure() const {
        if (!shows("failureLine")) {
            return {};
        }
        auto* line = part<FailureLine>("failureLine");
        const auto* text = line->findChild<WrappingText*>();
        EXPECT_TRUE(text != nullptr && text->isVisibleTo(m_window)) << "the failure's text shows";
        return line->text();
    }
    QPushButton* refreshButton() const { return part<QPushButton>("refreshButton"); }
    QComboBox* picker() const { return part<QComboBox>("refreshIntervalPicker"); }

    // Which result area shows: "identification", "coilGrid", "registerMatrix",
    // "waiting" or "" (the failure line alone, or the not-found view).
    QString area() const {
        for (const char* name : {"identification", "coilGrid", "registerMatrix", "waiting"}) {
            if (shows(name)) {
                return QString::fromLatin1(name);
            }
        }
        return {};
    }

private:
    ReadRequestResultsWindow* m_window;
};

// The real engine over a temporary store, a fake server for the Device, and a
// results window opened on a Request.
class ResultsWindowFixture : public ::testing::Test {
protected:
    // Time-outs long enough for a loaded machine; tests of time-outs shorten them.
    explicit ResultsWindowFixture(EngineHarness::Options options = {.timeoutSeconds = 3.0})
        : harness(options) {}

    ~ResultsWindowFixture() override {
        window.reset();
        // Runs the window let go of, and the tasks that followed them, end
        // before the engine goes.
        waitUntil([this] { return harness.engine().registeredCount() == 0; });
        waitUntil([] { return EventLoopTask::running() == 0; });
    }

    DBSchemaV1::DBModelRequest*
    request(std::uint8_t code,
            const std::function<void(DBSchemaV1::DBModelRequest&)>& configure = {}) {
        if (device == nullptr) {
            device = harness.store.device(server.port());
        }
        return harness.store.request(device, harness.store.function(code), configure);
    }

    // Opens (and shows) the results window of the Request.
    ReadRequestResultsWindow* open(const DBSchemaV1::DBModelRequest* shown) {
        window = std::make_unique<ReadRequestResultsWindow>(harness.context(), harness.engine(),
                                                            shown->requestID());
        window->show();
        probe = std::make_unique<ResultsWindowProbe>(window.get());
        return window.get();
    }

    bool waitIdle(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return waitUntil([this] { return !window->isExecuting(); }, limit);
    }

    FakeModbusServer server;
    EngineHarness harness;
    DBSchemaV1::DBModelDevice* device = nullptr;
    std::unique_ptr<ReadRequestResultsWindow> window;
    std::unique_ptr<ResultsWindowProbe> probe;
};
