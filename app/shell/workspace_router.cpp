/*
 * Turns the first path segment of a location into a section and back, and holds the root's current
 * section, signalling only when it differs.
 */
#include "shell/workspace_router.h"

#include <QUrl>

Section WorkspaceRouteParser::parse(const QString& location)
{
    // Keep the path encoded so that an encoded "/" stays inside its segment.
    const QString path = QUrl(location).path(QUrl::FullyEncoded);
    QStringView rest(path);
    if (rest.startsWith(u'/'))
        rest = rest.mid(1);
    const qsizetype slash = rest.indexOf(u'/');
    const QStringView first = slash < 0 ? rest : rest.left(slash);
    if (first.isEmpty())
        return Section::dashboard;
    const QString decoded = QUrl::fromPercentEncoding(first.toUtf8());
    return sectionForSlug(decoded).value_or(Section::dashboard);
}

QString WorkspaceRouteParser::restore(Section section)
{
    return QStringLiteral("/") + sectionSlug(section);
}

WorkspaceRouterDelegate::WorkspaceRouterDelegate(QObject* parent) : QObject(parent) {}

void WorkspaceRouterDelegate::select(Section section)
{
    if (section == m_section)
        return;
    // Stored before the signal, so a slot that reads section() sees the new value and a repeated
    // select() of it ends at the check above.
    m_section = section;
    emit changed();
}
