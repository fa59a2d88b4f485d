#include "app/screens/unknown/unknown_page.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::unknown {

UnknownPage::UnknownPage(QString currentUri, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_onBack(std::move(onBack)) {
    setObjectName(QStringLiteral("unknownPage"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    new QVBoxLayout(this);
    setupAppBar(currentUri);
    setupContent();
}

QString UnknownPage::title() const {
    return m_title->text();
}

void UnknownPage::setupAppBar(const QString &currentUri) {
    auto *bar = new QHBoxLayout;
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("unknownPageBack"));
    back->setArrowType(Qt::LeftArrow);
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this]() {
        if (m_onBack) {
            m_onBack();
        }
    });
    m_title = new QLabel(QStringLiteral("404: ") + currentUri, this);
    m_title->setObjectName(QStringLiteral("unknownPageTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont font = m_title->font();
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    bar->addWidget(back);
    bar->addWidget(m_title, 1);
    static_cast<QVBoxLayout *>(layout())->addLayout(bar);
}

void UnknownPage::setupContent() {
    auto *content = new QLabel(QStringLiteral("404"), this);
    content->setObjectName(QStringLiteral("unknown_page_artwork"));
    content->setAlignment(Qt::AlignCenter);
    QFont font = content->font();
    font.setPointSizeF(font.pointSizeF() * 4);
    content->setFont(font);
    static_cast<QVBoxLayout *>(layout())->addWidget(content, 1);
}

} // namespace lirva::app::screens::unknown
