/* SPDX-License-Identifier: MIT */
#include "MessageBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

// A repeating timer drives one slot that finds a visible message box, records it, shows it to the
// test's hook and then answers it. A modal box runs its own event loop, so the timer still fires
// while the code that opened the box is blocked.
MessageBoxAnswerer::MessageBoxAnswerer()
{
    connect(&poll, &QTimer::timeout, this, &MessageBoxAnswerer::answerVisibleBox);
    poll.start(5);
}

void MessageBoxAnswerer::answerVisibleBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;

        SeenMessageBox record;
        record.icon = box->icon();
        record.caption = box->windowTitle();
        record.text = box->text();
        record.informativeText = box->informativeText();
        record.buttons = box->standardButtons();
        if (QPushButton *fallback = box->defaultButton())
            record.defaultButton = box->standardButton(fallback);
        record.hasParent = box->parentWidget() != nullptr;
        record.modal = box->isModal();
        // Recorded before the hook runs, so a box the hook closes is still listed; one still
        // visible at the next tick is recorded again.
        seen.append(record);
        if (whileShown)
            whileShown(box);
        // Leaving before the queue is touched keeps the next queued answer for the next box.
        if (!box->isVisible())
            return;

        MessageBoxAnswer answer;
        // A default answer presses OK, so an empty queue needs a branch only for boxes without it:
        // Yes and No alone get Escape.
        if (!answers.isEmpty())
            answer = answers.takeFirst();
        else if (!(box->standardButtons() & QMessageBox::Ok))
            answer = MessageBoxAnswer::escape();

        switch (answer.kind) {
        case MessageBoxAnswer::Press:
            if (QAbstractButton *button = box->button(answer.button))
                button->click();
            else
                box->close(); // the test asked for a button the box lacks; its record shows that
            break;
        case MessageBoxAnswer::Enter:
            // With no focused widget the box itself gets the key.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            break;
        case MessageBoxAnswer::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case MessageBoxAnswer::Close:
            box->close();
            break;
        }
        return; // one box per tick: answering may already have opened the next
    }
}
