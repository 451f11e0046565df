#pragma once
// The parameter panel of the cavity page, below the element list: the cavity's named parameters
// in a table (name, value or formula, the value it gives, comment) under a line with the title and
// the Add and Remove buttons. Entries of the element rows use a parameter as "=name". The table
// is a view of the document (ParameterModel); every edit is one step of the undo history.

#include "ui/common/statusBar.h"

#include <QGroupBox>

class QPushButton;
class QTableView;
class QUndoStack;

namespace orlenz {

class CavityRows;
class ParameterModel;

class ParameterPanel : public QGroupBox {
    Q_OBJECT
public:
    ParameterPanel(CavityRows& document, QUndoStack& undoStack, QWidget* parent = nullptr);

    ParameterModel* model = nullptr;
    QTableView* table = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;

    // Add: a new parameter at the end, its name open for typing.
    void addParameter();
    // Remove: the parameters of the selected cells.
    void removeSelected();

signals:
    // A refused name, for the status bar.
    void statusMessage(const QString& text, MessageKind kind);

private:
    void updateButtons();
    // The table as tall as its rows, up to a few (more scroll), and hidden while it has none.
    void fitTable();
};

} // namespace orlenz
