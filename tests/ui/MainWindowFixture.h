#pragma once

// The main window as every main-window test drives it: scripted prompts, a
// scratch folder for its ROMs, and the window's controls found by name.
#include "ScriptedPrompts.h"
#include "tests/support/TestImages.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class MainWindowFixture {
protected:
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<testimages::TempFolder> folder_;
    std::unique_ptr<TfrmMain> window_;

    // For each test's init() and cleanup().
    void createWindow()
    {
        prompts_ = std::make_unique<ScriptedPrompts>();
        folder_ = std::make_unique<testimages::TempFolder>();
        window_ = std::make_unique<TfrmMain>();
    }
    void destroyWindow()
    {
        window_.reset();
        folder_.reset();
        prompts_.reset();
    }

    template <typename Control>
    Control* control(const char* name) const
    {
        auto* found = window_->findChild<Control*>(QString::fromLatin1(name));
        if (!found) qFatal("the main window has no %s", name);
        return found;
    }
    QString panel(int index) const
    {
        return control<QStatusBar>("StatusBar1")->findChild<QLabel*>(QStringLiteral("Panel%1").arg(index))->text();
    }

    std::filesystem::path writeRom(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const auto file = *folder_ / name;
        testimages::writeFile(file, bytes);
        return file;
    }
    // "Open ROM...", the dialog answered with `file`.
    void open(const std::filesystem::path& file)
    {
        prompts_->chosenFiles.push_back(QString::fromStdString(file.string()));
        control<QAction>("mnuOpen")->trigger();
    }
};
