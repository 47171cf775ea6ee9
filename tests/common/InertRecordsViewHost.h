#pragma once

#include "app/RecordsView.h"

#include <QString>

namespace TestSupport {

// A records view host without a window: no control, nothing to focus or place, an indent of 10
// pixels, no information page, an empty search box and no calculation. Tests subclass it to give
// the parts they need.
class InertRecordsViewHost : public RecordsViewHost {
public:
    RichText *recordsView() override { return nullptr; }
    void focusRecordsView() override {}
    void hideCopyIcon() override {}
    void CopyIco(bool) override {}
    void placeSelector(const SelectorPlacement &) override {}
    int TextMargin() override { return 10; }
    QString FileInfoText() override { return {}; }
    QString searchBoxText() override { return {}; }
    void markSortTab(int) override {}
    void focusSearchBox() override {}
    void ShowCalcHistory(const QString &, const QString &) override {}
    bool ShowCalculation() override { return false; }
};

} // namespace TestSupport
