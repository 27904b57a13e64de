#include "app/work_progress.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <vector>

#include "app/status_panel.h"
#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

using namespace std::chrono_literals;

constexpr TProgressTiming kAtOnce{0ms, 0ms};
constexpr TProgressTiming kNever{24h, 24h};

class WorkProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        panel_ = new TStatusPanel(&window_);
        window_.setStatusBar(panel_);
        field_ = new QLineEdit(&window_);
        window_.setCentralWidget(field_);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        field_->setFocus();
    }
    bool BarShown() const { return panel_->barProgress->isVisible(); }
    bool StopShown() const { return panel_->btnStop->isVisible(); }
    /// Calls `probe` the next time the window's events are handled.
    void WhenEventsAreHandled(const std::function<void()>& probe) {
        QMetaObject::invokeMethod(&window_, probe, Qt::QueuedConnection);
    }

    QApplication& application_ = testing::TestApplication();  // before any widget
    QMainWindow window_;
    TStatusPanel* panel_ = nullptr;
    QLineEdit* field_ = nullptr;
};

TEST_F(WorkProgressTest, ShortWorkShowsNothingAndHandlesNoEvent) {
    bool handled = false;
    WhenEventsAreHandled([&] { handled = true; });
    {
        TWorkProgress progress(*panel_, kNever);
        for (std::uint64_t done = 0; done < 10; ++done) EXPECT_FALSE(progress.Report(done, 10));
        EXPECT_FALSE(progress.Shown());
        EXPECT_FALSE(BarShown());
        EXPECT_FALSE(StopShown());
        EXPECT_FALSE(handled);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(handled);
}

TEST_F(WorkProgressTest, LongWorkShowsHowFarItIsAndTheBarGoesWithTheMeter) {
    bool handled = false;
    WhenEventsAreHandled([&] { handled = true; });
    {
        TWorkProgress progress(*panel_, kAtOnce);
        EXPECT_FALSE(progress.Report(250, 1000));
        EXPECT_TRUE(handled);  // the window painted meanwhile
        EXPECT_TRUE(BarShown());
        EXPECT_TRUE(StopShown());
        EXPECT_EQ(panel_->barProgress->value(), panel_->barProgress->maximum() / 4);
        EXPECT_FALSE(progress.Report(1000, 1000));
        EXPECT_EQ(panel_->barProgress->value(), panel_->barProgress->maximum());
    }
    EXPECT_FALSE(BarShown());
    EXPECT_FALSE(StopShown());
}

TEST_F(WorkProgressTest, EventsAreHandledNoMoreOftenThanTheIntervalAllows) {
    TWorkProgress progress(*panel_, {0ms, 24h});
    progress.Report(0, 10);  // shows the bar and paints once
    bool handled = false;
    WhenEventsAreHandled([&] { handled = true; });
    progress.Report(5, 10);
    EXPECT_FALSE(handled);
    QCoreApplication::processEvents();
}

struct TStopCase {
    const char* name;
    std::function<void(QWidget& field, QPushButton& stop)> ask;
};

TEST_F(WorkProgressTest, EscOrStopAsksToStopWhileOtherInputIsSwallowed) {
    const std::vector<TStopCase> cases = {
        {"Esc",
         [](QWidget& field, QPushButton&) {
             QCoreApplication::postEvent(
                 &field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
         }},
        {"Stop", [](QWidget&, QPushButton& stop) { QTest::mouseClick(&stop, Qt::LeftButton); }},
    };
    for (const TStopCase& c : cases) {
        SCOPED_TRACE(c.name);
        field_->clear();
        TWorkProgress progress(*panel_, kAtOnce);
        EXPECT_FALSE(progress.Report(0, 10));
        WhenEventsAreHandled([&] {
            EXPECT_TRUE(progress.HandlingEvents());
            QTest::keyClick(field_, Qt::Key_A);
            QTest::mouseClick(field_, Qt::LeftButton);
            c.ask(*field_, *panel_->btnStop);
        });
        // A posted key may wait for the next round of events.
        bool stopped = false;
        for (std::uint64_t done = 1; done < 4 && !stopped; ++done) {
            stopped = progress.Report(done, 10);
        }
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(progress.HandlingEvents());
        EXPECT_EQ(field_->text(), "");
    }
    // Once the work is over, input reaches the window again.
    QTest::keyClick(field_, Qt::Key_A);
    EXPECT_EQ(field_->text(), "a");
}

}  // namespace
}  // namespace stravo
