/*
 * Runs handler bodies that throw and checks that RunHandler() stops the exception and reports it
 * only when its logging category is switched on. The fixture puts its own Qt message handler in
 * place for each test and restores the earlier one afterwards.
 */
#include "app/handler_guard.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QObject>
#include <stdexcept>
#include <vector>

namespace stravo {
namespace {

// Global because Qt takes a plain function as message handler, which cannot carry a pointer to the
// fixture.
std::vector<QString> gMessages;

void Record(QtMsgType /*type*/, const QMessageLogContext& context, const QString& message) {
    if (QString::fromLatin1(context.category) == QStringLiteral("stravo.handler")) {
        gMessages.push_back(message);
    }
}

class HandlerGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gMessages.clear();
        previous_ = qInstallMessageHandler(Record);
        source_.setObjectName(QStringLiteral("btnDeleteFirst"));
    }
    void TearDown() override {
        qInstallMessageHandler(previous_);
        // Filter rules hold for the whole process, so a rule left set would carry over into later
        // tests.
        QLoggingCategory::setFilterRules(QString());
    }
    void Fail() {
        RunHandler(&source_, [] { throw std::runtime_error("'x' is not a valid integer value"); });
    }

    QtMessageHandler previous_ = nullptr;
    QObject source_;
};

TEST_F(HandlerGuardTest, AnErrorEndsTheBodyWhereItOccurs) {
    bool after = false;
    RunHandler(&source_, [&] {
        // An int is not a std::exception, so RunHandler() has to catch other types as well.
        throw 7;
        after = true;  // NOLINT: never reached
    });
    EXPECT_FALSE(after);
}

TEST_F(HandlerGuardTest, ErrorsAreSilentUnlessADeveloperAsks) {
    Fail();
    EXPECT_TRUE(gMessages.empty());

    QLoggingCategory::setFilterRules(QStringLiteral("stravo.handler.debug=true"));
    Fail();
    ASSERT_EQ(gMessages.size(), 1U);
    EXPECT_TRUE(gMessages[0].contains(QStringLiteral("'x' is not a valid integer value")));
    EXPECT_TRUE(gMessages[0].contains(QStringLiteral("btnDeleteFirst")));
}

}  // namespace
}  // namespace stravo
