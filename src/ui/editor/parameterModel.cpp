/*
 * Presents the document's parameter table to Qt's views and turns each cell edit into an undo
 * command that carries a whole new table. The editing methods copy the table, change the copy and
 * give it to push(), which drops a copy equal to the current table. The views are refreshed only
 * from the document's parametersChanged signal, in tableChanged(), so an edit and its undo take
 * the same path. The one piece of table state kept here is the row count last told to the views.
 */
#include "ui/editor/parameterModel.h"

#include "common/numberText.h"
#include "ui/common/formulaLineEdit.h"
#include "ui/common/numericEntry.h"
#include "ui/editor/cavityCommands.h"

#include <QColor>
#include <QUndoStack>

#include <algorithm>

namespace orlenz {

namespace {

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// A problem of the formulas ("unknown name \"d\"") as a sentence of a tooltip.
QString sentence(const std::string& problem) {
    QString text = qText(problem);
    // An empty text has no first letter to change.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// The background of the read-only column of values.
const QColor valueColumnColour(0xf3, 0xf4, 0xf6);

} // namespace

ParameterModel::ParameterModel(CavityRows& document, QUndoStack& undoStack, QObject* parent)
    : QAbstractTableModel(parent), document_(document), undoStack_(undoStack),
      shownRows_(static_cast<int>(document.parameters().size())) {
    connect(&document_, &CavityRows::parametersChanged, this, &ParameterModel::tableChanged);
}

int ParameterModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows; columnCount() follows the
    // same rule.
    return parent.isValid() ? 0 : shownRows_;
}

int ParameterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns;
}

// The row must lie within the table, as it is used as an index unchecked.
std::optional<QString> ParameterModel::nameProblem(int row) const {
    const ParameterDefinition& parameter = table()[static_cast<std::size_t>(row)];
    if (const std::optional<std::string> problem = parameterNameProblem(parameter.name))
        return sentence(*problem);
    // The search always finds something, at the latest the row itself. With the names a, b, a, row
    // 2 finds row 0 and is reported, while row 0 finds itself and is not: the first of equal names
    // counts.
    const auto first =
        std::find_if(table().begin(), table().end(),
                     [&parameter](const ParameterDefinition& other) { return other.name == parameter.name; });
    if (first - table().begin() < row)
        return QStringLiteral("Not used: a parameter above has the same name.");
    return std::nullopt;
}

// The name is checked first because values are looked up by name: a second row of the same name
// would find the same result and show it as its own.
std::optional<QString> ParameterModel::valueProblem(int row) const {
    if (const std::optional<QString> problem = nameProblem(row))
        return problem;
    const FormulaResult* result =
        document_.parameterValues().find(table()[static_cast<std::size_t>(row)].name);
    if (!result)
        return QStringLiteral("No value.");
    if (!result->value)
        return sentence(result->problem);
    return std::nullopt;
}

QVariant ParameterModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // Checked against the document's table, not shownRows_: the table changes before the views
    // hear of it, and until then they may ask for rows that are gone.
    if (!index.isValid() || row < 0 || row >= static_cast<int>(table().size()))
        return QVariant();
    const ParameterDefinition& parameter = table()[static_cast<std::size_t>(row)];
    const auto column = static_cast<Column>(index.column());
    const std::optional<QString> problem = column == nameColumn ? nameProblem(row) : valueProblem(row);
    // For the columns other than the name, no problem means that a result exists and holds a
    // value, which is what the dereferences below rely on. For the name column only the name was
    // checked, so its result must not be dereferenced.
    const FormulaResult* result = problem ? nullptr : document_.parameterValues().find(parameter.name);
    switch (role) {
    case Qt::DisplayRole:
    // Editing starts from the same text as is shown, so a formula opens in its cell as it was
    // typed and not as its value.
    case Qt::EditRole:
        switch (column) {
        case nameColumn:
            return qText(parameter.name);
        case textColumn:
            return qText(parameter.text);
        case valueColumn:
            return result ? shownValueText(*result->value) : QString();
        case commentColumn:
            return qText(parameter.comment);
        case columns:
            break;
        }
        break;
    case Qt::ToolTipRole:
        // Comes before the problem, so a comment stays readable on a row that has one.
        if (column == commentColumn)
            return qText(parameter.comment);
        if (problem)
            return *problem;
        if (column == valueColumn || column == textColumn)
            return QStringLiteral("%1 = %2").arg(qText(parameter.name), qText(formatNumber(*result->value)));
        break;
    case Qt::BackgroundRole:
        // A bad name colours the name, text and value cells, since valueProblem() reports name
        // problems too. A bad formula leaves the name cell plain.
        if (problem && column != commentColumn)
            return QColor(QString::fromLatin1(invalidColour));
        if (column == valueColumn)
            return valueColumnColour;
        break;
    case Qt::TextAlignmentRole:
        if (column == valueColumn)
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant ParameterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (section) {
        case nameColumn:
            return QStringLiteral("Name");
        case textColumn:
            return QStringLiteral("Value or formula");
        case valueColumn:
            return QStringLiteral("Value");
        case commentColumn:
            return QStringLiteral("Comment");
        default:
            break;
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case nameColumn:
            return QStringLiteral("A letter, then letters, digits and _; entries use it as =name");
        case textColumn:
            return QStringLiteral("A number, or a formula of other parameters (2*f, L - d1 - d3, "
                                  "sin(rad(theta))); angles are in degrees, sin and cos take radians");
        case valueColumn:
            return QStringLiteral("The value the parameter gives");
        default:
            break;
        }
    }
    return QVariant();
}

Qt::ItemFlags ParameterModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The value is worked out from the text column, so it can be selected but not edited.
    return index.column() == valueColumn ? flags : flags | Qt::ItemIsEditable;
}

bool ParameterModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int row = index.row();
    if (role != Qt::EditRole || !index.isValid() || row >= static_cast<int>(table().size()))
        return false;
    const ParameterDefinition& parameter = table()[static_cast<std::size_t>(row)];
    // Spaces around the input are dropped for all columns: " 2*f " is stored as "2*f".
    const QString text = value.toString().trimmed();
    const QString name = qText(parameter.name);
    ParameterTable after = table();
    ParameterDefinition& changed = after[static_cast<std::size_t>(row)];
    switch (index.column()) {
    case nameColumn:
        return rename(row, text);
    case textColumn:
        changed.text = text.toStdString();
        // Returns true even when the text is the same as before; push() then adds no command.
        push(std::move(after), QStringLiteral("Change parameter ") + name);
        return true;
    case commentColumn:
        changed.comment = text.toStdString();
        push(std::move(after), QStringLiteral("Change comment of parameter ") + name);
        return true;
    default:
        return false;
    }
}

bool ParameterModel::rename(int row, const QString& name) {
    const ParameterDefinition& parameter = table()[static_cast<std::size_t>(row)];
    const std::string newName = name.toStdString();
    // Has to come before the search for a taken name, which also looks at this row and would
    // refuse its own name. It also lets an unchanged name through without testing whether it is
    // valid.
    if (newName == parameter.name)
        return true;
    const auto refuse = [this, &name](const QString& why) {
        emit refused(QStringLiteral("Error: the name \u201c%1\u201d cannot be taken: %2.").arg(name, why));
        return false;
    };
    if (const std::optional<std::string> problem = parameterNameProblem(newName))
        return refuse(qText(*problem));
    const bool taken =
        std::any_of(table().begin(), table().end(),
                    [&newName](const ParameterDefinition& other) { return other.name == newName; });
    if (taken)
        return refuse(QStringLiteral("another parameter has it"));
    // Only this row's name differs in the new table; the texts of the other rows go in as they
    // are, even where they use the old name.
    ParameterTable after = table();
    after[static_cast<std::size_t>(row)].name = newName;
    push(std::move(after), QStringLiteral("Rename parameter ") + qText(parameter.name));
    return true;
}

int ParameterModel::addParameter() {
    std::string name;
    // Takes the lowest free number, so gaps are filled: with p1 and p3 in the table the new
    // parameter is p2. The table is finite, so a free name always turns up.
    for (int k = 1; name.empty(); ++k) {
        const std::string candidate = "p" + std::to_string(k);
        if (std::none_of(table().begin(), table().end(),
                         [&candidate](const ParameterDefinition& other) { return other.name == candidate; }))
            name = candidate;
    }
    ParameterTable after = table();
    after.push_back({name, "0", {}});
    push(std::move(after), QStringLiteral("Add parameter"));
    // QUndoStack runs a command's redo() as it is pushed, so the size read here is meant to
    // include the new row: with three parameters before, the result is 3.
    return static_cast<int>(table().size()) - 1;
}

void ParameterModel::removeParameters(const std::vector<int>& rows) {
    ParameterTable after;
    std::vector<QString> removed;
    // Walks the table and not `rows`, so the order of `rows`, repeated entries and numbers outside
    // the table make no difference. With four parameters and rows 3, 1, 1, the parameters 0 and 2
    // stay and two count as removed.
    for (int k = 0; k < static_cast<int>(table().size()); ++k) {
        const ParameterDefinition& parameter = table()[static_cast<std::size_t>(k)];
        if (std::find(rows.begin(), rows.end(), k) == rows.end())
            after.push_back(parameter);
        else
            removed.push_back(qText(parameter.name));
    }
    // No row matched, so there is nothing to undo.
    if (removed.empty())
        return;
    push(std::move(after), removed.size() == 1 ? QStringLiteral("Remove parameter ") + removed.front()
                                               : QStringLiteral("Remove %1 parameters").arg(removed.size()));
}

// An equal table makes no command, which keeps steps without effect off the undo stack. The stack
// takes ownership of the command it is given.
void ParameterModel::push(ParameterTable after, const QString& text) {
    if (after != table())
        undoStack_.push(new SetParametersCommand(document_, std::move(after), text));
}

void ParameterModel::tableChanged() {
    const int rows = static_cast<int>(table().size());
    // With the same number of rows all cells are reported as changed, because one parameter's new
    // value can alter the values of others that use it. This avoids a reset, which would make the
    // views drop their selection and current cell.
    if (rows == shownRows_) {
        if (rows > 0)
            emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
        return;
    }
    // rowCount() reports shownRows_, so the count may change only between these two calls; the
    // views then never see a new count without being told of the reset.
    beginResetModel();
    shownRows_ = rows;
    endResetModel();
}

} // namespace orlenz
