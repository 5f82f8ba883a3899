// When the recovery file is written: after a quiet spell, and at the latest after the longest
// wait even while edits keep coming.
#include "app/window/RecoveryTimer.h"

#include <QtTest>

using namespace verbalis;

class TestRecoveryTimer : public QObject
{
    Q_OBJECT

private slots:
    void writesOnceAfterTheLastEdit();
    void editsGoingOnCannotPutTheWriteOffPastTheLongestWait();
    void cancelLeavesNothingDue();
};

void TestRecoveryTimer::writesOnceAfterTheLastEdit()
{
    int writes = 0;
    RecoveryTimer timer([&] { ++writes; }, 0, 3600 * 1000);
    QVERIFY(!timer.pending());
    timer.noteEdit();
    timer.noteEdit();
    QVERIFY(timer.pending());
    QTRY_COMPARE(writes, 1);
    QVERIFY(!timer.pending());
    QTest::qWait(20);
    QCOMPARE(writes, 1); // the longest wait was stopped with it
}

void TestRecoveryTimer::editsGoingOnCannotPutTheWriteOffPastTheLongestWait()
{
    // The quiet spell never comes: each edit starts it again. Only the longest wait can write.
    int writes = 0;
    RecoveryTimer timer([&] { ++writes; }, 3600 * 1000, 30);
    QElapsedTimer editing;
    editing.start();
    while (writes == 0 && editing.elapsed() < 5000) {
        timer.noteEdit();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCOMPARE(writes, 1);
}

void TestRecoveryTimer::cancelLeavesNothingDue()
{
    int writes = 0;
    RecoveryTimer timer([&] { ++writes; }, 0, 0);
    timer.noteEdit();
    timer.cancel();
    QVERIFY(!timer.pending());
    QTest::qWait(20);
    QCOMPARE(writes, 0);
}

QTEST_MAIN(TestRecoveryTimer)
#include "tst_app_recoverytimer.moc"
