#pragma once

#include <QColor>
#include <QString>

#include <optional>

// What the main window shows for a mode: the one work panel, the caption and info bars and the
// caption's text and colour. An empty optional leaves that part as it is.
struct ModeView {
    bool pctMain = false;
    bool pctLock = false;
    bool pctEdit = false;
    bool pctNew = false;
    bool pctChange = false;
    bool pctStart = false;
    bool pctCaption = false;
    bool pctInfo = false;
    bool pctSave = false;
    bool pctPin = false; // the PIN pad and its picture imgPin
    std::optional<bool> pctCaptionClose;
    std::optional<QString> caption;
    std::optional<QColor> captionColor;
    enum class Focus { Keep, Password, RecordsUnlessSearch };
    Focus focus = Focus::Keep;

    friend bool operator==(const ModeView &, const ModeView &) = default;
};

// The main window's work panels and the icons of its caption bar.
class ModePanelsView {
public:
    virtual ~ModePanelsView() = default;

    // Panels, caption and focus of a mode.
    virtual void applyMode(const ModeView &view) = 0;
    // Places every panel and control for the current size and mode.
    virtual void Form_Resize() = 0;
    // The alert icon of the caption bar.
    virtual void setAlertIconVisible(bool visible) = 0;
    // The save icon of the caption bar.
    virtual void SetSaveIconVisible(bool visible) = 0;
};
