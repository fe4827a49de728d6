/*
 * Presents the connection parameter table to a Qt view as a table model. Texts, colours, check
 * marks, the current row, the editor kind and the spin range are all read straight from the table
 * on each data() call. Edits go to the parameters through NewText. Any change, whether from an
 * edit or from outside, is shown by a full model reset that Refresh posts to the event loop, so
 * several changes in one turn cost one reset.
 */
#include "panel/ConnectionParamsModel.h"

#include "panel/Contrast.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace orvane {

namespace {

// Red comes from the low byte, then green, then blue: 0x00FF8040 gives red 0x40, green 0x80, blue
// 0xFF.
QColor FromBGR(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

TConnectionParamsModel::TConnectionParamsModel(
    TConnectionParameters &Params, std::function<std::optional<std::string>()> SelectedName,
    QObject *Parent)
    : QAbstractTableModel(Parent), FParams(Params), SelectedName(std::move(SelectedName))
{
}

void TConnectionParamsModel::Refresh()
{
    // A refresh asked for inside an edit's commit must not reset the model under the editor.
    if (FRefreshPosted)
        return;
    FRefreshPosted = true;
    // The queued call runs once control is back in the event loop; any Refresh made before then
    // returns at the flag, so those changes share this one reset.
    QMetaObject::invokeMethod(
        this, [this] { RefreshNow(); }, Qt::QueuedConnection);
}

void TConnectionParamsModel::RefreshNow()
{
    // The flag is cleared before the reset, so a Refresh asked for during or after it posts a new
    // one.
    FRefreshPosted = false;
    beginResetModel();
    endResetModel();
}

int TConnectionParamsModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FParams.Table.Count());
}

int TConnectionParamsModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : pcCount;
}

QVariant TConnectionParamsModel::data(const QModelIndex &Index, int Role) const
{
    // The table can change before the posted reset runs, so the row is checked against the table's
    // current count rather than the count the view was last given.
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        size_t(Index.row()) >= FParams.Table.Count())
        return {};
    const size_t row = size_t(Index.row());
    const int column = Index.column();
    const TParamsColumnInfo &info = ParamsColumns[column];
    const TConnectionParamsTable &table = FParams.Table;
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const std::string text = table.Text(row, column);
        return text.empty() ? QVariant() : QString::fromStdString(text);
    }
    case Qt::ForegroundRole:
        switch (table.TextColor(row, column)) {
        case TParamsTextColor::Black:
            return QGuiApplication::palette().color(QPalette::Active, QPalette::Text);
        case TParamsTextColor::Grey:
            return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        // No value lets the view use its own default text colour.
        case TParamsTextColor::Normal:
            return {};
        }
        return {};
    case Qt::BackgroundRole:
        // The light column colours, darkened on a dark palette under its light texts.
        if (info.Color != kTableColor)
            return ReadableBackground(FromBGR(info.Color), QGuiApplication::palette());
        if (data(Index, CurrentRowRole).toBool())
            return ReadableBackground(FromBGR(kCurrentRowColor), QGuiApplication::palette());
        return {};
    case Qt::TextAlignmentRole:
        return column == pcUseDefault || column == pcHide ? int(Qt::AlignCenter)
                                                          : int(Qt::AlignLeft | Qt::AlignVCenter);
    case CheckedRole:
        if (column == pcUseDefault || column == pcHide)
            return table.Checked(row, column);
        return {};
    case CurrentRowRole:
        // Without a SelectedName callback no row is current.
        return table.IsCurrentRow(row, SelectedName ? SelectedName() : std::nullopt);
    case EditorRole:
        return int(info.Editor);
    case MinRole:
        // A column whose Min is above its Max (say 1 and 0) has no spin range, so both roles give
        // no value.
        return info.Min <= info.Max ? QVariant(info.Min) : QVariant();
    case MaxRole:
        return info.Min <= info.Max ? QVariant(info.Max) : QVariant();
    default:
        return {};
    }
}

QVariant TConnectionParamsModel::headerData(int Section, Qt::Orientation Orientation,
                                            int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= pcCount)
        return {};
    if (Role == Qt::DisplayRole)
        return QString::fromLatin1(ParamsColumns[Section].Caption);
    return {};
}

Qt::ItemFlags TConnectionParamsModel::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return {};
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (TConnectionParamsTable::IsEditable(Index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TConnectionParamsModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    if (Role != Qt::EditRole || !Index.isValid() || size_t(Index.row()) >= FParams.Table.Count())
        return false;
    // NewText reports whether the text changed anything; an unchanged edit returns false and posts
    // no refresh.
    const bool changed =
        FParams.NewText(size_t(Index.row()), Index.column(), Value.toString().toStdString());
    if (changed)
        Refresh();
    return changed;
}

} // namespace orvane
