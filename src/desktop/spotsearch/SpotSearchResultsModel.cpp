/*
 * Exposes each search hit to the list through display, accessibility and custom roles. Rows are
 * keyed by the hit's id, so a new search's list can be matched against the rows already shown.
 */
#include "desktop/spotsearch/SpotSearchResultsModel.h"

namespace mv {

SpotSearchResultsModel::SpotSearchResultsModel(QObject* parent)
    : KeyedListModel([](const SpotSearchResult& result) { return result.id; }, parent)
{
}

bool SpotSearchResultsModel::isPreviewable(const SpotSearchResult& result)
{
    // Both conditions are needed: a file hit without a target URL gets no preview button.
    return result.category == SpotSearchCategory::portalFile && result.targetURL.has_value();
}

QVariant SpotSearchResultsModel::data(const QModelIndex& index, int role) const
{
    const SpotSearchResult* hit = record(index);
    // An index outside the list yields an empty value for every role.
    if (!hit)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return hit->title;
    case Qt::AccessibleDescriptionRole:
        // The accessible description joins the category label and the subtitle.
        return label(hit->category) + QStringLiteral(" · ") + hit->subtitle;
    case ResultIDRole:
        return hit->id;
    case SubtitleRole:
        return hit->subtitle;
    case CategoryLabelRole:
        return label(hit->category);
    case SymbolNameRole:
        return hit->symbolName;
    case PreviewableRole:
        return isPreviewable(*hit);
    default:
        return {};
    }
}

} // namespace mv
