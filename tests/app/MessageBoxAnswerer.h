/* SPDX-License-Identifier: MIT */
/*
 * Answers the program's modal message boxes from a timer, so a test never
 * waits for an operator, and records what each box showed.
 *
 * While an answerer exists it looks for a visible QMessageBox among the
 * top-level widgets every few milliseconds. Each box found is recorded
 * and answered with the next queued answer, or, with none queued, with
 * OK if the box has it and otherwise with Escape.
 */
#ifndef DRELLIK_MESSAGEBOXANSWERER_H
#define DRELLIK_MESSAGEBOXANSWERER_H

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

/* What one box showed, read just before it was answered. */
struct SeenMessageBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QString informativeText;
    QMessageBox::StandardButtons buttons;
    /* NoButton when the box has no default button. */
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool hasParent = false;
    bool modal = false;
};

/* How a box is answered. */
struct MessageBoxAnswer {
    enum Kind { Press, Enter, Escape, Close };
    Kind kind = Press;
    QMessageBox::StandardButton button = QMessageBox::Ok;

    static MessageBoxAnswer press(QMessageBox::StandardButton button) { return {Press, button}; }
    /* The Return key, where the keyboard sends it: to the box's focused
     * widget; a focused button takes it itself, anything else passes it on
     * to the default button. */
    static MessageBoxAnswer enter() { return {Enter, QMessageBox::NoButton}; }
    static MessageBoxAnswer escape() { return {Escape, QMessageBox::NoButton}; }
    static MessageBoxAnswer close() { return {Close, QMessageBox::NoButton}; }
};

class MessageBoxAnswerer : public QObject {
    Q_OBJECT

public:
    MessageBoxAnswerer();

    void queue(MessageBoxAnswer answer) { answers.append(answer); }

    /* Runs with each box before it is answered, while the command that
     * showed it waits for the answer. A box it leaves closed (the program
     * closed it) is not answered. */
    std::function<void(QMessageBox *)> whileShown;

    QList<SeenMessageBox> seen;

private slots:
    void answerVisibleBox();

private:
    QTimer poll;
    QList<MessageBoxAnswer> answers;
};

#endif
