#pragma once

#include "ui/Prompts.h"

#include <QDialog>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

// Answers every dialog and message box of the windows without a screen, and
// remembers what was shown. In use from construction to destruction.
class ScriptedPrompts final : public ui::Prompts {
public:
    struct Box {
        QString kind; // "warning", "information", "error", "refusal", "question" or "window"
        QString caption; // for a window, its title
        QString text;
    };

    ScriptedPrompts() { ui::setPrompts(this); }
    ~ScriptedPrompts() override { ui::setPrompts(nullptr); }
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    std::vector<Box> boxes;
    // What the open dialog returns, one answer per showing; an empty name,
    // or no answer left, cancels.
    std::deque<QString> chosenFiles;
    std::vector<ui::OpenFileRequest> openRequests;
    ErrorChoice errorAnswer = ErrorChoice::Ok;
    bool questionAnswer = false; // No

    void warning(QWidget*, const QString& caption, const QString& text) override
    {
        boxes.push_back({QStringLiteral("warning"), caption, text});
    }
    void information(QWidget*, const QString& caption, const QString& text) override
    {
        boxes.push_back({QStringLiteral("information"), caption, text});
    }
    ErrorChoice error(QWidget*, const QString& caption, const QString& text) override
    {
        boxes.push_back({QStringLiteral("error"), caption, text});
        return errorAnswer;
    }
    void refusal(QWidget*, const QString& caption, const QString& text) override
    {
        boxes.push_back({QStringLiteral("refusal"), caption, text});
    }
    bool question(QWidget*, const QString& caption, const QString& text) override
    {
        boxes.push_back({QStringLiteral("question"), caption, text});
        return questionAnswer;
    }
    std::optional<QString> openFile(QWidget*, const ui::OpenFileRequest& request) override
    {
        openRequests.push_back(request);
        if (chosenFiles.empty()) return std::nullopt;
        const QString answer = chosenFiles.front();
        chosenFiles.pop_front();
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }
    // The window is recorded, not shown: a test sees it asked for, modally.
    void showModal(QDialog& window) override
    {
        boxes.push_back({QStringLiteral("window"), window.windowTitle(), QString()});
    }
};
