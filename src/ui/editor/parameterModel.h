#pragma once
// The cavity's parameter table as the parameter panel shows it: a view of the document with one
// row per parameter and the columns name, value or formula (as typed), the value it gives (read
// only) and comment. Editing a cell, adding and removing parameters are each one command on the
// undo stack (SetParametersCommand); the model follows the document, so undo, redo, New and Open
// show at once.
//
// A name that cannot name a parameter (not an identifier, the name of a function or constant of
// the formulas) or that another parameter has already is refused at once, with the reason
// (refused()), and the name stays as it was. A value or formula is taken as typed: one that gives
// no value (an unknown name, a cycle, a division by zero) is marked on its row, the reason in the
// row's tooltip, and nothing is lost.

#include "document/cavityRows.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QUndoStack;

namespace orlenz {

class ParameterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { nameColumn, textColumn, valueColumn, commentColumn, columns };

    ParameterModel(CavityRows& document, QUndoStack& undoStack, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit of a name, a value or formula, or a comment, as one command; false for a refused
    // name.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Adds a parameter at the end, named "p1" (or the first of "p2", "p3", ... no other has) and
    // worth 0, as one command; returns its row.
    int addParameter();
    // Removes the parameters at `rows` (in any order) as one command.
    void removeParameters(const std::vector<int>& rows);

    // Why the row's name or its value or formula is not used, or no value.
    std::optional<QString> nameProblem(int row) const;
    std::optional<QString> valueProblem(int row) const;

signals:
    // A name was refused: the message says which and why.
    void refused(const QString& message);

private:
    const ParameterTable& table() const { return document_.parameters(); }
    void push(ParameterTable after, const QString& text);
    bool rename(int row, const QString& name);
    // The document's table changed: the rows follow.
    void tableChanged();

    CavityRows& document_;
    QUndoStack& undoStack_;
    // The number of rows the views were told of.
    int shownRows_ = 0;
};

} // namespace orlenz
