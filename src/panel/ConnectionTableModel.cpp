/*
 * Adapts the connection list to a Qt table model. The model registers itself as the list's view
 * for its whole lifetime, and the list calls the view methods around its changes; these become
 * Qt's insert, remove and dataChanged notifications. Reads in data() go straight to the list, and
 * an edit of the Project cell goes back to it through SetProjectText.
 */
#include "panel/ConnectionTableModel.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace orvane {

namespace {

// Colours of the list have red in the low byte, then green, then blue.
QColor FromBGR(uint32_t Color)
{
    return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

} // namespace

TConnectionTableModel::TConnectionTableModel(TConnectionList &List, QObject *Parent)
    : QAbstractTableModel(Parent), FList(List)
{
    // From here on the list reports its row changes to this model; the destructor clears the view
    // so the list stops calling a destroyed model.
    List.SetView(this);
}

TConnectionTableModel::~TConnectionTableModel()
{
    FList.SetView(nullptr);
}

int TConnectionTableModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FList.RowCount());
}

int TConnectionTableModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : colCount;
}

QVariant TConnectionTableModel::data(const QModelIndex &Index, int Role) const
{
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const size_t row = size_t(Index.row());
    const int column = Index.column();
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const std::string text = FList.Text(row, column);
        // Empty texts give no value, except in the Project column, which always returns a string,
        // even an empty one.
        return text.empty() && column != colProject ? QVariant() : QString::fromStdString(text);
    }
    case Qt::CheckStateRole:
        // The Cmd column always shows an unchecked box; the Ext column is checked only on the
        // selected connection.
        if (column == colCmd)
            return Qt::Unchecked;
        if (column == colExt)
            return FList.IsSelected(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        // The followed connection in the palette's text colour (black on a light one), the
        // others greyed as disabled text is.
        return QGuiApplication::palette().color(
            FList.IsSelected(row) ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    case Qt::TextAlignmentRole:
        return ConnectionColumns[size_t(column)].Centred ? int(Qt::AlignCenter)
                                                         : int(Qt::AlignLeft | Qt::AlignVCenter);
    case FlashColorRole: {
        const TConnectionList::TFlash flash = FList.Flash(row, column);
        // A flash with a Count of zero is dark and gives no colour.
        return flash.Count > 0 ? QVariant(FromBGR(flash.Color)) : QVariant();
    }
    case VisibleRole:
        return FList.IsVisible(row);
    case SelectedRole:
        return FList.IsSelected(row);
    default:
        return {};
    }
}

QVariant TConnectionTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= colCount)
        return {};
    const TConnectionColumnInfo &column = ConnectionColumns[size_t(Section)];
    if (Role == Qt::DisplayRole)
        return QString::fromLatin1(column.Caption);
    if (Role == Qt::TextAlignmentRole)
        return column.Centred ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TConnectionTableModel::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (TConnectionList::IsEditable(Index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TConnectionTableModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    // Only editable columns of rows that have a record can be written; any other edit is refused.
    if (Role != Qt::EditRole || !checkIndex(Index, CheckIndexOption::IndexIsValid) ||
        !TConnectionList::IsEditable(Index.column()) || !FList.RecordAt(size_t(Index.row())))
        return false;
    FList.SetProjectText(size_t(Index.row()), Value.toString().toStdString());
    return true;
}

void TConnectionTableModel::RowAboutToBeInserted(size_t Row)
{
    // Qt needs beginInsertRows before the row exists and endInsertRows after it does, so the list
    // calls these two in that order around its insertion; removal pairs the same way.
    beginInsertRows({}, int(Row), int(Row));
}

void TConnectionTableModel::RowInserted()
{
    endInsertRows();
}

void TConnectionTableModel::RowAboutToBeRemoved(size_t Row)
{
    beginRemoveRows({}, int(Row), int(Row));
}

void TConnectionTableModel::RowRemoved()
{
    endRemoveRows();
}

void TConnectionTableModel::RowChanged(size_t Row)
{
    // A row past the current count is ignored, since index() would be invalid for it.
    if (Row < FList.RowCount())
        emit dataChanged(index(int(Row), 0), index(int(Row), colCount - 1));
}

void TConnectionTableModel::ListChanged()
{
    // On an empty list nothing is emitted, because the range would end at row -1.
    if (FList.RowCount() > 0)
        emit dataChanged(index(0, 0), index(int(FList.RowCount()) - 1, colCount - 1));
}

void TConnectionTableModel::EndEdit()
{
    // Nothing happens when no OnEndEdit handler is set.
    if (OnEndEdit)
        OnEndEdit();
}

} // namespace orvane
