#include "app/pages/boardpanel.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "board/boardlink.h"
#include "board/bserial.h"
#include "contestants/contestantsmodel.h"
#include "game/gamesession.h"
#include "questioneditor/importpreviewdialog.h"
#include "questioneditor/questioneditordialog.h"
#include "tests/app/formtesting.h"

#include "compair.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// The question editor and the import, opened again and again while a board
// sits on COM1: after the start-up search has opened and closed the port,
// while the station is connected to it, and after a game answered from it.
// A fault in the port's handling that damages the process shows here as a
// crash, as a loader that spins for good (CTest's time limit), or as Wine's
// heap checks (WINEDEBUG=warn+heap, which CTest gives this test) reporting a
// damaged block.
class TestComDialogs : public QObject
{
    Q_OBJECT

private:
    // Each dialog is opened this many times per case, thirty times in all: a
    // fault that hits one open in five escapes all of them once in about a
    // thousand runs.
    static constexpr int Rounds = 10;

    OwnWorkingFolder m_folder;
    std::unique_ptr<ComPair> m_board;
    std::unique_ptr<TbForm> m_form;
    QuickStepTimer m_quick;

    static void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // Runs act on the dialog of that type and name once it shows, from
    // inside its own event loop, and closes it if act left it open.
    template <typename T> void whenShown(const char *name, std::function<void(T *)> act)
    {
        auto *timer = new QTimer(m_form.get());
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [this, timer, name, act] {
            const QPointer<T> dialog = m_form->findChild<T *>(QLatin1String(name));
            if (!dialog || !dialog->isVisible())
                return;
            timer->deleteLater();
            timer->stop();
            act(dialog);
            // QFileDialog hides the dialog's public slots; they are virtual.
            if (QDialog *shown = dialog.data(); shown && shown->isVisible())
                shown->done(QDialog::Rejected);
        });
        timer->start();
    }

    void openEditor()
    {
        m_form->toolsPage()->questions()->QuestionCheckList->setCurrentRow(0);
        int questions = -1;
        whenShown<QuestionEditorDialog>("QuestionEditor", [&](QuestionEditorDialog *editor) {
            questions = editor->findChild<QAbstractItemView *>() ? 1 : 0;
        });
        // The click returns when the editor is closed.
        m_form->toolsPage()->questions()->EditQuestionSetBtn->click();
        QCOMPARE(questions, 1);
    }

    void openImport()
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("zvierata.txt"));
        bool chosen = false;
        whenShown<QFileDialog>("MyImportDialog", [&](QFileDialog *dialog) {
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
            chosen = true;
        });
        bool previewed = false;
        whenShown<ImportPreviewDialog>("ImportPreview", [&](ImportPreviewDialog *preview) {
            previewed = preview->questionTable()->model()->rowCount() == 1;
            preview->reject();
        });
        // The click returns when both are closed.
        m_form->toolsPage()->questions()->ImportQuestionBtn->click();
        QVERIFY(chosen);
        QVERIFY(previewed);
    }

    // A game of two questions, each answered by a press on the board.
    void playGame()
    {
        m_form->toolsPage()->questions()->numQuestion->setValue(2);
        m_form->toolsPage()->BlinkSpeed->setValue(10);
        m_form->game()->setStepTimer(&m_quick);
        m_form->registrationPage()->InputName->setText(QStringLiteral("Eva"));
        m_form->registrationPage()->InputAddress->setEditText(QStringLiteral("Škola"));
        m_form->registrationPage()->InputEmail->setText(QStringLiteral("eva@x"));
        m_form->registrationPage()->InputClass->setEditText(QStringLiteral("2B"));
        m_form->BackPageControl->setCurrentIndex(TbForm::RegistrationTab);

        // The board presses once each question waits for it.
        const QMetaObject::Connection board = connect(
            m_form->game(), &GameSession::phaseChanged, this, [this](GameSession::Phase phase) {
                if (phase == GameSession::Phase::Answering)
                    m_board->send("A2");
            });
        m_form->registrationPage()->BtnStart->click();
        QVERIFY(WaitForGameToEnd(*m_form, 60000));
        disconnect(board);
        QCOMPARE(m_form->contestants()->rowCount(), 1);
        QCOMPARE(m_form->contestants()->row(0).points, 2);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("BZUK_COM_PAIRS"))
            QSKIP("no board on a COM port was given (tests/wine/boards.sh gives it)");
        QVERIFY(m_folder.isValid());
        // Qt's own file dialog, which the test can answer; the board's port
        // is what is under test, not the system's dialog.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        write(QStringLiteral("question_com.csv"),
              "Okruh\r\nOtázka 1;A;B;C;D;2\r\nOtázka 2;A;B;C;D;2\r\n");
        write(QStringLiteral("zvierata.txt"),
              "Zvieratá\n\nKoľko nôh má pavúk?\nA. 6\nB. 8\nC. 10\nD. 12\nANSWER: B\n");
    }
    void init()
    {
        m_board = std::make_unique<ComPair>(0);
        QVERIFY2(m_board->ok(), qPrintable(m_board->problem()));
        QCOMPARE(m_board->stationPath(), QStringLiteral("COM1"));
        m_form = std::make_unique<TbForm>(1.0);
        m_form->InitTimer->stop();
        m_form->show();
        // The start-up search tries COM1 to COM20 and finds the board.
        m_form->InitTimerTimer(m_form->InitTimer);
        QCOMPARE(ComboEntries(m_form->toolsPage()->board()->ComSelector), QStringList{"COM1"});
        QCOMPARE(m_form->toolsPage()->questions()->QuestionCheckList->count(), 1);
    }
    void cleanup()
    {
        m_form.reset();
        sDisconnect();
        m_board.reset();
    }

    void dialogsWithABoard_data()
    {
        QTest::addColumn<bool>("connect");
        QTest::addColumn<bool>("game");
        QTest::newRow("after the start-up search") << false << false;
        QTest::newRow("connected") << true << false;
        QTest::newRow("after a game on the board") << true << true;
    }
    void dialogsWithABoard()
    {
        QFETCH(bool, connect);
        QFETCH(bool, game);
        if (connect) {
            m_form->toolsPage()->board()->BtnConnect->click();
            QVERIFY(cnt);
        }
        if (game)
            playGame();
        for (int round = 0; round < Rounds && !QTest::currentTestFailed(); ++round) {
            openEditor();
            openImport();
        }
        // The board is still heard and still answered.
        if (connect) {
            sPlayer1 = 0;
            QVERIFY(m_board->send("A8"));
            QTRY_COMPARE_WITH_TIMEOUT(sPlayer1, quint8(4), 10000);
        }
    }
};

QTEST_MAIN(TestComDialogs)
#include "tst_comdialogs.moc"
