#pragma once

#include "core/color/color.h"
#include "core/color/pickbox.h"
#include "core/color/picktexts.h"

#include <QDialog>

class QFrame;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace vexlor {

class PickBoxView;

// Picks a colour from the colour box and puts its colour code into the line editor: at the
// caret, or around the selected text and followed by the black code. It reads the editor when
// it is made and writes to it only on OK; every opening is a new dialog.
class ColorPick final : public QDialog {
    Q_OBJECT

public:
    ColorPick(QLineEdit& lineEdit, QWidget* parent);
    ~ColorPick() override;

    const PickTexts& texts() const { return m_texts; }

    // OK, and Enter anywhere in the dialog.
    void confirm();

    PickBoxView* m_boxView = nullptr;
    QPushButton* m_okButton = nullptr;
    QFrame* m_swatch = nullptr;
    QTextEdit* m_preview = nullptr;
    QLineEdit* m_hexColor = nullptr;

protected:
    // The dialog sees Enter and Escape before its controls do.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void readEditor();
    void showPreview(ColorValue color);
    void appendPreviewRun(const QString& text, ColorValue color);
    void fitPreview();
    void setSwatch(ColorValue color);
    void onBoxMoved(QPointF point);
    void onBoxPressed(QPointF point);
    void onBoxReleased(QPointF point);

    QLineEdit& m_lineEdit;
    // The editor's selection when the dialog opened, which OK replaces.
    int m_selectionStart = 0;
    int m_selectionLength = 0;
    PickTexts m_texts;
    PickBox m_box;
};

} // namespace vexlor
