#include "app/tbform.h"

#include "board/boardsignals.h"
#include "station/station.h"

#include "app/anchors.h"
#include "app/columntitles.h"
#include "app/fittingtext.h"
#include "app/followinglog.h"
#include "app/groupregistration.h"
#include "app/iconimagelist.h"
#include "app/indicatorshape.h"
#include "contestants/contestantsmodel.h"
#include "game/gamesession.h"
#include "projector/gameview.h"
#include "util/filefilter.h"
#include "util/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// The design's sizes: the window's client area, a page of the page control,
// and the client areas of the containers whose children are anchored.
constexpr QSize DesignClient(1179, 606);
constexpr QPoint DesignPlace(692, 129);
constexpr QSize DesignPage(1145, 600);
constexpr QSize DesignGroupBox1(1141, 186);
constexpr QSize DesignGroupBox2(1141, 370);
constexpr int DesignGroupBox1Height = 240;
constexpr int DesignPanel4Height = 604;
constexpr int DesignDefaultColumn = 64;

const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor WarningRed(0xF2, 0x00, 0x00);

using E = Anchors::Edge;

// Times New Roman is asked for by name; fontconfig maps it to the
// metric-compatible Liberation Serif where the original is not installed.
QFont serifFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    return font;
}

// A font whose cell height (ascent + descent) is at most the given pixels,
// as close to it as the face allows.
QFont serifFontWithCellHeight(int cellPixels)
{
    QFont font = serifFont();
    int size = qMax(1, cellPixels);
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > cellPixels) {
        font.setPixelSize(--size);
    }
    return font;
}

// The entries of a drop-down list all at the design's item height.
class FixedItemHeight : public QStyledItemDelegate
{
public:
    FixedItemHeight(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_height);
    }

private:
    int m_height;
};

void setItemHeight(QComboBox *box, int height)
{
    box->setItemDelegate(new FixedItemHeight(height, box));
}

// A drop-down list whose arrow takes arrowWidth pixels and whose text the
// rest, up to the frame. The port box keeps the design's width, made for
// "COM1"; with the style's own wide arrow and margins a port name such as
// "ttyUSB0" or "COM20" lost its first letters.
class NarrowArrowStyle : public QProxyStyle
{
public:
    explicit NarrowArrowStyle(int arrowWidth) : m_arrowWidth(arrowWidth) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        if (control != CC_ComboBox || (sub != SC_ComboBoxArrow && sub != SC_ComboBoxEditField))
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect r = option->rect;
        const int frame = 2;
        QRect rect = sub == SC_ComboBoxArrow
                         ? QRect(r.right() - m_arrowWidth + 1, r.top(), m_arrowWidth, r.height())
                         : QRect(r.left() + frame, r.top() + frame,
                                 r.width() - m_arrowWidth - frame, r.height() - 2 * frame);
        return visualRect(option->direction, r, rect);
    }

private:
    int m_arrowWidth;
};

// Column titles that fit the design's column widths: the picture at its
// design size of 16 pixels rather than the style's small-icon size (20 at
// 120 dpi), and a design pixel of padding around picture and text instead
// of the style's 2 to 4. "Trieda" needs all of its 64 pixels then.
class TitleStyle : public QProxyStyle
{
public:
    TitleStyle(int pictureSize, int padding) : m_pictureSize(pictureSize), m_padding(padding) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_SmallIconSize)
            return m_pictureSize;
        if (metric == PM_HeaderMargin)
            return m_padding;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_pictureSize;
    int m_padding;
};

} // namespace

void TbForm::buildControls()
{
    setWindowTitle(QStringLiteral("Bzuk 2"));
    // The design's own face at 9 points of a 120 pixels-per-inch screen; the
    // places and sizes of the captions were made for its metrics.
    QFont uiFont = font();
    uiFont.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    uiFont.setPixelSize(qMax(1, px(15)));
    setFont(uiFont);

    BackPageControl = named(new QTabWidget(this), "BackPageControl");
    BackPageControl->setTabPosition(QTabWidget::East);
    BackPageControl->setFocusPolicy(Qt::NoFocus);
    BackPageControl->tabBar()->setFocusPolicy(Qt::NoFocus);
    BackPageControl->setIconSize(QSize(px(16), px(16)));
    setCentralWidget(BackPageControl);

    SetingsTabSheet = named(new QWidget, "SetingsTabSheet");
    NamesTabSheet = named(new QWidget, "NamesTabSheet");
    GameTabSheet = named(new QWidget, "GameTabSheet");
    NameTabSheet = named(new QWidget, "NameTabSheet");
    BackPageControl->addTab(SetingsTabSheet, Icons->icon(13), QStringLiteral("Nástroje"));
    BackPageControl->addTab(NamesTabSheet, Icons->icon(107), QStringLiteral("Súťažiaci"));
    BackPageControl->addTab(GameTabSheet, Icons->icon(113), QStringLiteral("Hra"));
    BackPageControl->addTab(NameTabSheet, Icons->icon(53), QStringLiteral("Registrácia"));
    for (QWidget *page : {SetingsTabSheet, NamesTabSheet, GameTabSheet, NameTabSheet})
        m_anchors->setParentDesign(page, DesignPage);

    // ---- tools page: the board link group along the top, question sets below
    auto *toolsLayout = new QVBoxLayout(SetingsTabSheet);
    toolsLayout->setContentsMargins(0, 0, 0, 0);
    toolsLayout->setSpacing(0);
    GroupBox1 = named(new QGroupBox(QStringLiteral("Rozhranie")), "GroupBox1");
    GroupBox1->setFixedHeight(px(DesignGroupBox1Height));
    GroupBox2 = named(new QGroupBox(QStringLiteral("Otázky")), "GroupBox2");
    toolsLayout->addWidget(GroupBox1);
    toolsLayout->addWidget(GroupBox2, 1);
    m_anchors->setParentDesign(GroupBox1, DesignGroupBox1);
    m_anchors->setParentDesign(GroupBox2, DesignGroupBox2);

    auto button = [this](QWidget *parent, const char *name, const QString &caption, int picture) {
        auto *b = named(new QPushButton(caption, parent), name);
        b->setIcon(Icons->icon(picture));
        b->setIconSize(QSize(px(16), px(16)));
        return b;
    };
    auto label = [](QWidget *parent, const char *name, const QString &caption) {
        return named(new QLabel(caption, parent), name);
    };
    auto check = [](QWidget *parent, const char *name, const QString &caption, bool checked) {
        auto *c = named(new QCheckBox(caption, parent), name);
        c->setChecked(checked);
        return c;
    };
    auto place = [this](QWidget *w, int x, int y, int width, int height,
                        Anchors::Edges edges = Anchors::Edges(E::Left) | E::Top) {
        if (qobject_cast<QCheckBox *>(w) || qobject_cast<QLabel *>(w))
            edges |= E::FitText;
        m_anchors->place(w, QRect(x, y, width, height), edges);
    };

    ComSelector = named(new QComboBox(GroupBox1), "ComSelector");
    ComSelector->setEditable(true);
    ComSelector->setInsertPolicy(QComboBox::NoInsert);
    ComSelector->setEditText(QStringLiteral("COM1"));
    setItemHeight(ComSelector, px(20));
    auto *narrowArrow = new NarrowArrowStyle(px(14));
    narrowArrow->setParent(ComSelector);
    ComSelector->setStyle(narrowArrow);
    ComSelector->lineEdit()->setTextMargins(0, 0, 0, 0);
    new FittingText(ComSelector->lineEdit());
    place(ComSelector, 8, 8, 72, 28);
    BtnConnect = button(GroupBox1, "BtnConnect", QStringLiteral("Pripojiť"), 147);
    place(BtnConnect, 80, 8, 94, 28);
    Indicator = named(new IndicatorShape(GroupBox1), "Indicator");
    Indicator->setBrushColor(Silver);
    Indicator->setPenWidth(qMax(1, px(2)));
    place(Indicator, 8, 48, 66, 42);
    BtnIndicatorReset = button(GroupBox1, "BtnIndicatorReset", QStringLiteral("Nulovať"), 149);
    place(BtnIndicatorReset, 80, 42, 94, 28);

    Label8 = label(GroupBox1, "Label8", QStringLiteral("Nesprávne"));
    place(Label8, 200, 8, 70, 20);
    Label7 = label(GroupBox1, "Label7", QStringLiteral("Správne"));
    place(Label7, 298, 8, 53, 20);
    Label9 = label(GroupBox1, "Label9", QStringLiteral("Koniec hry"));
    place(Label9, 392, 8, 69, 20);
    Label10 = label(GroupBox1, "Label10", QStringLiteral("Štart hry"));
    place(Label10, 485, 8, 55, 20);

    BtnSig1 = button(GroupBox1, "BtnSig1", QStringLiteral("Signál A"), 172);
    place(BtnSig1, 192, 32, 97, 28);
    BtnSig2 = button(GroupBox1, "BtnSig2", QStringLiteral("Signál B"), 173);
    place(BtnSig2, 288, 32, 97, 28);
    BtnSig3 = button(GroupBox1, "BtnSig3", QStringLiteral("Signál C"), 58);
    place(BtnSig3, 384, 32, 97, 28);
    BtnSig4 = button(GroupBox1, "BtnSig4", QStringLiteral("Signál D"), 77);
    place(BtnSig4, 480, 32, 97, 28);

    const QString allow = QStringLiteral("Povoliť");
    const QString sound = QStringLiteral("Zvuk");
    chSigAEnable = check(GroupBox1, "chSigAEnable", allow, true);
    place(chSigAEnable, 200, 66, 69, 24);
    chSigBEnable = check(GroupBox1, "chSigBEnable", allow, true);
    place(chSigBEnable, 296, 66, 69, 24);
    chSigCEnable = check(GroupBox1, "chSigCEnable", allow, true);
    place(chSigCEnable, 392, 66, 69, 24);
    chSigDEnable = check(GroupBox1, "chSigDEnable", allow, true);
    place(chSigDEnable, 485, 66, 69, 24);
    chSndAEnable = check(GroupBox1, "chSndAEnable", sound, true);
    place(chSndAEnable, 200, 90, 52, 24);
    chSndBEnable = check(GroupBox1, "chSndBEnable", sound, true);
    place(chSndBEnable, 296, 90, 52, 24);
    chSndCEnable = check(GroupBox1, "chSndCEnable", sound, true);
    place(chSndCEnable, 392, 90, 52, 24);
    chSndDEnable = check(GroupBox1, "chSndDEnable", sound, true);
    place(chSndDEnable, 485, 92, 52, 24);

    KbBlokCheck = check(GroupBox1, "KbBlokCheck", QStringLiteral("Blokovať tlačidla"), false);
    place(KbBlokCheck, 8, 96, 134, 24);
    EnumCheck = check(GroupBox1, "EnumCheck", QStringLiteral("Emulácia klávesnice"), false);
    place(EnumCheck, 8, 120, 152, 24);
    KeyboardCheck =
        check(GroupBox1, "KeyboardCheck", QStringLiteral("Ovladanie klávesnicou"), false);
    place(KeyboardCheck, 200, 120, 168, 24);
    chSndClick = check(GroupBox1, "chSndClick", QStringLiteral("Zvuk pri stlačení tlačidla"), true);
    place(chSndClick, 392, 120, 181, 24);
    FullScreenCheck = check(GroupBox1, "FullScreenCheck", QStringLiteral("Celá obrazovka"), false);
    place(FullScreenCheck, 8, 144, 123, 24);
    EmptyDataCheck =
        check(GroupBox1, "EmptyDataCheck", QStringLiteral("Povoliť prázdnu registráciu"), false);
    place(EmptyDataCheck, 200, 144, 200, 24);
    Label2 = label(GroupBox1, "Label2", QStringLiteral("Blikanie:"));
    place(Label2, 448, 148, 55, 20);
    BlinkSpeed = named(new QSpinBox(GroupBox1), "BlinkSpeed");
    BlinkSpeed->setRange(10, 200);
    BlinkSpeed->setSingleStep(10);
    BlinkSpeed->setValue(100);
    place(BlinkSpeed, 510, 144, 63, 28);
    // A group game's question closes by itself after this many seconds.
    TimeLimitLabel = label(GroupBox1, "TimeLimitLabel", QStringLiteral("Časový limit (s)"));
    place(TimeLimitLabel, 392, 180, 114, 20);
    TimeLimit = named(new QSpinBox(GroupBox1), "TimeLimit");
    TimeLimit->setRange(0, 600);
    TimeLimit->setSingleStep(5);
    TimeLimit->setValue(0);
    TimeLimit->setToolTip(QStringLiteral(
        "Skupinová hra: otázka sa uzavrie sama po tomto počte sekúnd (0 = bez limitu)"));
    place(TimeLimit, 510, 176, 63, 28);

    StatusText = named(new QPlainTextEdit(GroupBox1), "StatusText");
    StatusText->setLineWrapMode(QPlainTextEdit::NoWrap);
    StatusText->setPlainText(QStringLiteral("Status"));
    new FollowingLog(StatusText);
    // Below the buttons of the remembered set-up and the projector.
    place(StatusText, 585, 34, 556, 141, Anchors::Edges(E::Left) | E::Top | E::Right | E::Bottom);

    QuestionCheckList = named(new QListWidget(GroupBox2), "QuestionCheckList");
    place(QuestionCheckList, 8, 0, 176, 288, Anchors::Edges(E::Left) | E::Top | E::Bottom);
    // The mark of a set with mistakes, no taller than its line.
    QuestionCheckList->setIconSize(QSize(px(16), px(16)));
    EditQuestionSetBtn =
        button(GroupBox2, "EditQuestionSetBtn", QStringLiteral("Upraviť okruh…"), 187);
    place(EditQuestionSetBtn, 8, 292, 176, 32, Anchors::Edges(E::Left) | E::Bottom);
    NewQuestionSetBtn =
        button(GroupBox2, "NewQuestionSetBtn", QStringLiteral("Nový okruh otázok"), 188);
    place(NewQuestionSetBtn, 8, 328, 176, 32, Anchors::Edges(E::Left) | E::Bottom);
    Label1 = label(GroupBox2, "Label1", QStringLiteral("Počet otázok"));
    place(Label1, 192, 0, 85, 20);
    numQuestion = named(new QSpinBox(GroupBox2), "numQuestion");
    numQuestion->setRange(1, 100);
    numQuestion->setSingleStep(1);
    numQuestion->setValue(10);
    place(numQuestion, 288, -4, 63, 28);
    LoadQuestionBtn =
        button(GroupBox2, "LoadQuestionBtn", QStringLiteral("Načítať okruh otázok"), 185);
    place(LoadQuestionBtn, 360, -8, 232, 34);
    ImportQuestionBtn =
        button(GroupBox2, "ImportQuestionBtn", QStringLiteral("Importovať otázky…"), 186);
    place(ImportQuestionBtn, 600, -8, 210, 34);
    SaveBtn = button(GroupBox2, "SaveBtn", QStringLiteral("Uložiť zoznam súťažiacich"), 49);
    place(SaveBtn, 888, -10, 246, 34, Anchors::Edges(E::Top) | E::Right);

    // The grids' horizontal header is their title row: the grid's first row
    // in the design's terms, so a grid with n data rows has n + 1 rows there.
    auto styleGrid = [this](QTableView *g) {
        g->verticalHeader()->hide();
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->horizontalHeader()->setDefaultSectionSize(px(DesignDefaultColumn));
        g->horizontalHeader()->setMinimumSectionSize(0);
        g->horizontalHeader()->setIconSize(QSize(px(16), px(16)));
        auto *titleStyle = new TitleStyle(px(16), qMax(1, px(1)));
        titleStyle->setParent(g->horizontalHeader());
        g->horizontalHeader()->setStyle(titleStyle);
        // A selected cell would set its column's title in bold, wider than
        // the column.
        g->horizontalHeader()->setHighlightSections(false);
        // The window's face and size: Windows gives headers a font of their
        // own (the system's 9 points).
        g->horizontalHeader()->setFont(font());
    };
    auto grid = [this, styleGrid](QWidget *parent, const char *name) {
        auto *g = named(new QTableWidget(parent), name);
        g->setColumnCount(7);
        g->setRowCount(0);
        styleGrid(g);
        return g;
    };
    struct Column
    {
        const char *title;
        int width;   // 0: the grid's default width
        int picture; // -1: none
        QColor colour;
        bool centred;
    };
    // A title's text, picture, colour and alignment, for each role.
    using SetTitle = std::function<void(int column, int role, const QVariant &value)>;
    auto columns = [this](QTableView *g, const QList<Column> &cols, const SetTitle &setTitle) {
        for (int c = 0; c < cols.size(); ++c) {
            const Column &col = cols.at(c);
            setTitle(c, Qt::DisplayRole, QString::fromUtf8(col.title));
            if (col.picture >= 0)
                setTitle(c, Qt::DecorationRole, Icons->icon(col.picture));
            if (col.colour.isValid())
                setTitle(c, Qt::BackgroundRole, QBrush(col.colour));
            setTitle(c, Qt::TextAlignmentRole,
                     int(col.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter));
            g->setColumnWidth(c, px(col.width > 0 ? col.width : DesignDefaultColumn));
        }
    };

    QuestionTable = grid(GroupBox2, "QuestionTable");
    columns(QuestionTable,
            {{"No.", 40, -1, QColor(), true},
             {"Otázka", 300, 88, QColor(), false},
             {"Odpoveď 1", 200, 19, QColor(0xFF, 0x99, 0x9B), false},
             {"Odpoveď 2", 200, 19, QColor(0x73, 0xFF, 0x85), false},
             {"Odpoveď 3", 200, 19, QColor(0xF7, 0xFF, 0x59), false},
             {"Odpoveď 4", 200, 19, QColor(0x82, 0xAA, 0xFF), false},
             {"", 25, 122, QColor(), false}},
            [this](int c, int role, const QVariant &value) {
                if (!QuestionTable->horizontalHeaderItem(c))
                    QuestionTable->setHorizontalHeaderItem(c, new QTableWidgetItem);
                QuestionTable->horizontalHeaderItem(c)->setData(role, value);
            });
    place(QuestionTable, 192, 32, 946, 328,
          Anchors::Edges(E::Left) | E::Top | E::Right | E::Bottom);

    // ---- contestants page
    auto *namesLayout = new QVBoxLayout(NamesTabSheet);
    namesLayout->setContentsMargins(0, 0, 0, 0);
    // Made on its page, not moved there: a header made in a window of its
    // own keeps Qt's font for headers (the system's 9 points) instead of the
    // window's face and size.
    // The table shows the contestants model; the titles' texts are the
    // model's own (the list file's header), their looks the window's.
    PersonTable = named(new QTableView(NamesTabSheet), "PersonTable");
    auto *personTitles = new ColumnTitles(PersonTable);
    personTitles->setSourceModel(m_contestants);
    PersonTable->setModel(personTitles);
    styleGrid(PersonTable);
    PersonTable->setFrameShape(QFrame::NoFrame);
    columns(PersonTable,
            {{"No.", 40, -1, QColor(), true},
             {"Body", 60, 122, QColor(), true},
             {"Čas", 60, 90, QColor(), true},
             {"Meno a priezvisko", 300, 107, QColor(), false},
             {"Trieda", 0, 124, QColor(), false},
             {"Škola", 500, 84, QColor(), false},
             {"eMail", 300, 53, QColor(), false}},
            [personTitles](int c, int role, const QVariant &value) {
                if (role != Qt::DisplayRole)
                    personTitles->setTitleData(c, role, value);
            });
    namesLayout->addWidget(PersonTable);

    // ---- game page: the question above, the four answers in two rows below,
    // as the projector shows them too
    QFont gameFont = serifFont();
    gameFont.setBold(true);
    gameFont.setPixelSize(qMax(1, px(60)));
    GameTabSheet->setFont(gameFont);
    auto *gameLayout = new QVBoxLayout(GameTabSheet);
    gameLayout->setContentsMargins(0, 0, 0, 0);
    GamePageView = new GameView(m_scale, GameTabSheet);
    gameLayout->addWidget(GamePageView);
    TextPanel = GamePageView->TextPanel;
    Panel1 = GamePageView->Panel1;
    Panel2 = GamePageView->Panel2;
    Panel3 = GamePageView->Panel3;
    AnswerPanelA = GamePageView->AnswerPanelA;
    AnswerPanelB = GamePageView->AnswerPanelB;
    AnswerPanelC = GamePageView->AnswerPanelC;
    AnswerPanelD = GamePageView->AnswerPanelD;
    // The design's captions until the first question replaces them.
    for (QLabel *p : {TextPanel, AnswerPanelA, AnswerPanelB, AnswerPanelC, AnswerPanelD})
        p->setText(p->objectName());

    // ---- registration page: one panel, centred vertically by FormResize
    NameTabSheet->setFont(serifFontWithCellHeight(px(32)));
    Panel4 = named(new QFrame(NameTabSheet), "Panel4");
    Panel4->setFrameShape(QFrame::NoFrame);
    place(Panel4, 0, 0, DesignPage.width(), DesignPanel4Height, Anchors::Edges(E::Left) | E::Right);
    m_anchors->setParentDesign(Panel4, QSize(DesignPage.width(), DesignPanel4Height));
    const Anchors::Edges stretch = Anchors::Edges(E::Left) | E::Right | E::Top;
    const Anchors::Edges topRight = Anchors::Edges(E::Top) | E::Right;

    Label3 = label(Panel4, "Label3", QStringLiteral("Meno a priezvisko"));
    place(Label3, 107, 96, 200, 31);
    InputName = named(new QLineEdit(Panel4), "InputName");
    place(InputName, 99, 128, 955, 39, stretch);
    Label4 = label(Panel4, "Label4", QStringLiteral("Adresa školy"));
    place(Label4, 107, 200, 141, 31);
    InputAddress = named(new QComboBox(Panel4), "InputAddress");
    InputAddress->setEditable(true);
    InputAddress->setInsertPolicy(QComboBox::NoInsert);
    setItemHeight(InputAddress, px(31));
    place(InputAddress, 99, 232, 955, 39, stretch);
    Label5 = label(Panel4, "Label5", QStringLiteral("Kontakt"));
    place(Label5, 107, 296, 88, 31);
    InputEmail = named(new QLineEdit(Panel4), "InputEmail");
    place(InputEmail, 99, 328, 609, 39, stretch);
    Label6 = label(Panel4, "Label6", QStringLiteral("Trieda"));
    place(Label6, 741, 296, 69, 31, topRight);
    InputClass = named(new QComboBox(Panel4), "InputClass");
    InputClass->setEditable(true);
    InputClass->setInsertPolicy(QComboBox::NoInsert);
    setItemHeight(InputClass, px(31));
    place(InputClass, 734, 328, 320, 39, topRight);

    const QFont warningFont = serifFontWithCellHeight(px(32));
    auto warning = [&](const char *name, const QString &caption) {
        QLabel *w = label(Panel4, name, caption);
        w->setFont(warningFont);
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, WarningRed);
        w->setPalette(pal);
        w->hide();
        return w;
    };
    UserExists = warning("UserExists", QStringLiteral("Tento kontakt je už v databáze!"));
    place(UserExists, 104, 368, 340, 31);
    BtnStart = named(new QPushButton(QStringLiteral("Štart"), Panel4), "BtnStart");
    BtnStart->setIcon(IconImageList::startPicture());
    BtnStart->setIconSize(QSize(px(48), px(48)));
    place(BtnStart, 100, 424, 954, 54, stretch);
    DataEmpty = warning("DataEmpty", QStringLiteral("Nie sú vypisané všetky položky"));
    place(DataEmpty, 100, 480, 340, 31);

    // A group game: six player rows in the place of the single one.
    GroupGameCheck = check(Panel4, "GroupGameCheck", QStringLiteral("Skupinová hra"), false);
    place(GroupGameCheck, 99, 40, 300, 31);
    GroupPanel =
        new GroupRegistration(InputAddress, InputClass, serifFontWithCellHeight(px(24)), Panel4);
    place(GroupPanel, 99, 78, 955, 340, stretch);
    GroupPanel->hide();

    // Labels take no focus, so this is the whole tab chain of the page.
    setTabOrder(InputName, InputAddress);
    setTabOrder(InputAddress, InputClass);
    setTabOrder(InputClass, BtnStart);
    setTabOrder(BtnStart, InputEmail);

    // ---- components without a place on screen
    auto timer = [this](const char *name, bool enabled) {
        auto *t = named(new QTimer(this), name);
        t->setInterval(100);
        if (enabled)
            t->start();
        return t;
    };
    InitTimer = timer("InitTimer", true);
    KbMonTimer = timer("KbMonTimer", true);
    // The signals' pulse and the game's clock are the station's own.
    SigTimer = m_station->boardSignals()->pulseTimer();
    GameTimer = m_game->clockTimer();

    MyOpenDialog = Deferred<QFileDialog>([this] {
        auto *d = named(new QFileDialog(this), "MyOpenDialog");
        d->setAcceptMode(QFileDialog::AcceptOpen);
        d->setFileMode(QFileDialog::ExistingFile);
        d->setDefaultSuffix(QStringLiteral("csv"));
        d->setNameFilters(NameFiltersFrom(QStringLiteral("Tabuľka CSV|*.csv|Všetký súbory|*.*")));
        return d;
    });
    MyImportDialog = Deferred<QFileDialog>([this] {
        auto *d = named(new QFileDialog(this), "MyImportDialog");
        d->setAcceptMode(QFileDialog::AcceptOpen);
        d->setFileMode(QFileDialog::ExistingFile);
        d->setNameFilters(NameFiltersFrom(
            QStringLiteral("Otázky: tabuľka, zošit, Aiken, GIFT, Moodle XML|*.csv *.txt *.xlsx "
                           "*.ods *.gift *.xml|Všetky súbory|*.*")));
        return d;
    });
    MySaveDialog = Deferred<QFileDialog>([this] {
        auto *d = named(new QFileDialog(this), "MySaveDialog");
        d->setAcceptMode(QFileDialog::AcceptSave);
        d->setFileMode(QFileDialog::AnyFile);
        d->setDefaultSuffix(QStringLiteral("csv"));
        // The dialog asks before it replaces a file: it opens in the working
        // folder, where the question sets share the "*.csv" filter with the
        // lists, one click away from being overwritten.
        d->setNameFilters(NameFiltersFrom(QStringLiteral("Tabuľka CSV|*.csv|Všetky súbory|*.*")));
        return d;
    });

    BackPageControl->setCurrentIndex(ToolsPage);
    PlaceWindowAtDesign();
}

void TbForm::PlaceWindowAtDesign()
{
    // The design places the window; keep it on the screen it opens on.
    resize(px(DesignClient.width()), px(DesignClient.height()));
    QPoint at(px(DesignPlace.x()), px(DesignPlace.y()));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        at.setX(qBound(avail.left(), at.x(), qMax(avail.left(), avail.right() - width())));
        at.setY(qBound(avail.top(), at.y(), qMax(avail.top(), avail.bottom() - height())));
    }
    move(at);
}
