/*
 * Holds the ribbon's fixed layout and pictures: nine pages of buttons, the tool bar texts, and
 * small icons painted at run time. RibbonPages builds its table once, on the first call, and later
 * calls return that same table. Every icon function paints on a transparent pixmap with
 * antialiasing, 16 pixels square except PageManagerIcon's 24, and shares the sheet shape drawn by
 * Sheet. A picture number outside a function's cases still gives an icon, left blank, or for
 * PromptIcon drawn in the first colour.
 */
#include "shell/Ribbon.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace korvo {

namespace {

// Gives 0 to n-1 in order, for example Sequence(4) gives {0, 1, 2, 3}, as the last field of a page
// whose list needs no reordering.
std::vector<int> Sequence(int n) {
  std::vector<int> v(std::size_t(n), 0);
  for (int i = 0; i < n; ++i) v[std::size_t(i)] = i;
  return v;
}

// Each page carries two names, its buttons as name and caption pairs, and a list of ints with
// exactly one entry per button; each call below keeps that count, such as 7 buttons with
// Sequence(7).
std::vector<RibbonPageInfo> BuildPages() {
  std::vector<RibbonPageInfo> pages;
  pages.push_back({"Point", "Point",
                   {{"Point1", "点"}, {"Point2", "相対点"}, {"Point3", "交点"}, {"Point4", "定義点"},
                    {"Point5", "分割点"}, {"Point6", "点削除"}, {"Point7", "点強調表示"}},
                   Sequence(7)});
  pages.push_back({"Line", "Line",
                   {{"Line1", "２点線"}, {"Line2", "水平垂直線"}, {"Line3", "四角形"}, {"Line4", "中心線"},
                    {"LineCirCenter", "円中心線"}, {"Line5", "角度線"}, {"Line6", "相対角度線"},
                    {"Line7", "平行線"}, {"Line8", "直交線"}, {"Line9", "接線"}, {"Line10", "中線"},
                    {"Line11", "曲線"}, {"Line12", "曲線分解"}, {"Line13", "端点移動"}},
                   Sequence(14)});
  pages.push_back({"Circle", "Circle",
                   {{"Circle1", "円"}, {"Circle2", "接円"}, {"Circle3", "３要素接円"}, {"Circle4", "３点円"},
                    {"Circle5", "２点円弧"}, {"Circle6", "３点円弧"}, {"Circle7", "楕円"},
                    {"Circle8", "楕円回転"}, {"Circle9", "楕円分解"}, {"Circle10", "弧を円"},
                    {"Circle11", "円を弧"}},
                   Sequence(11)});
  pages.push_back({"Symbol", "Symbol",
                   {{"Symbol1", "配置"}, {"Symbol2", "移動"}, {"Symbol3", "倍率変更"}, {"Symbol4", "回転"},
                    {"Symbol5", "反転"}, {"Symbol6", "座標引用"}, {"Symbol7", "置き換え"},
                    {"Symbol8", "分解"}, {"Symbol9", "登録"}},
                   Sequence(9)});
  // This list is out of order: 15, the index of the last button DimArcLengBtn, stands ninth,
  // straight after 7.
  pages.push_back({"Dim", "Dim",
                   {{"Dim1", "水平"}, {"Dim2", "垂直"}, {"Dim3", "距離"}, {"Dim4", "面取"}, {"Dim5", "半径"},
                    {"Dim6", "内側半径"}, {"Dim7", "半径引出し線短縮"}, {"Dim8", "直径"}, {"Dim9", "角度"},
                    {"Dim10", "座標"}, {"Dim11", "基準"}, {"Dim12", "自動"}, {"Dim13", "寸法値移動"},
                    {"Dim14", "寸法整列"}, {"Dim15", "寸法編集"}, {"DimArcLengBtn", "弧長"}},
                   {0, 1, 2, 3, 4, 5, 6, 7, 15, 8, 9, 10, 11, 12, 13, 14}});
  pages.push_back({"Text", "Text",
                   {{"Text1", "注記"}, {"Text2", "角度注記"}, {"Text3", "引出し注記"}, {"Text4", "矢"},
                    {"Text5", "2線矢"}, {"Text6", "3線矢"}, {"Text7", "風船"}, {"Text8", "風船径変更"},
                    {"Text9", "矢印移動"}, {"Text10", "注記文字変更"}, {"Text11", "注記サイズ変更"},
                    {"Text12", "注記角度変更"}, {"Text13", "注記再配置"}, {"Text14", "注記サイズ全変更"}},
                   Sequence(14)});
  // Here 6, the index of Edit7, moves to fourteenth place, after 13.
  pages.push_back({"Edit", "Edit",
                   {{"Edit1", "線分調整(F11)"}, {"Edit2", "連続線分調整"}, {"Edit3", "切断"}, {"Edit4", "エッジ"},
                    {"Edit5", "面取り"}, {"Edit6", "R取り"}, {"Edit7", "全ペン番号変更"}, {"Edit8", "削除"},
                    {"Edit9", "範囲削除"}, {"Edit10", "ハッチング"}, {"Edit11", "文字スラント変更"},
                    {"Edit12", "線種変更(F12)"}, {"Edit13", "ペン番号変更"}, {"Edit14", "線種別ペン番号変更"},
                    {"Edit15", "図枠移動"}, {"Edit16", "図枠保存"}},
                   {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 6, 14, 15}});
  pages.push_back({"Move", "Move",
                   {{"Move1", "トラップ"}, {"Move2", "輪郭トラップ"}, {"Move3", "トラップ変更"},
                    {"Move4", "トラップ解除"}, {"Move5", "トラップ要素削除"}, {"Move6", "平行移動"},
                    {"Move7", "基準移動"}, {"Move8", "回転移動"}, {"Move9", "ミラー移動"}, {"Move10", "スケーリング"},
                    {"Move11", "オフセット"}, {"Move12", "輪郭オフセット"}, {"Move13", "他ページ要素コピー"},
                    {"Move14", "他ページ要素輪郭コピー"}},
                   Sequence(14)});
  pages.push_back({"Calc", "Calc",
                   {{"Calc1", "要素解析"}, {"Calc2", "距離測定"}, {"Calc3", "周長測定"}, {"Calc4", "面積測定"},
                    {"Calc5", "重心"}, {"Calc6", "重複要素削除"}},
                   Sequence(6)});
  return pages;
}

// Twenty-three texts; a shortcut in parentheses is only part of the text and binds no key here.
const ToolItem kToolItems[kToolItemCount] = {
    {"新規"},          {"開く"},           {"上書き保存 (Ctrl+S)"}, {"名前を付けて保存"},
    {"図面情報"},      {"印刷 (F6)"},      {"プロッター出力"},      {"環境設定 (Ctrl+O)"},
    {"ページ管理 (F5)"}, {"ローカル座標"},  {"画面中心移動 (Tab)"},  {"範囲拡大 (Shift+Tab)"},
    {"全体表示 (F2)"},  {"前画面 (F3)"},    {"次画面 (F4)"},         {"元に戻す (Ctrl+Z)"},
    {"やり直し (Ctrl+A)"}, {"切り取り (Ctrl+X)"}, {"コピー (Ctrl+C)"}, {"貼り付け (Ctrl+V)"},
    {"DXF読み込み"},   {"DXF書き出し"},    {"DWG読み込み"},
};

}  // namespace

// A function-local static, so the build runs once even with several callers, and the reference
// stays valid for the whole run.
const std::vector<RibbonPageInfo>& RibbonPages() {
  static const std::vector<RibbonPageInfo> pages = BuildPages();
  return pages;
}

// Points at the first of kToolItemCount entries; a caller must not index past that count.
const ToolItem* ToolItems() { return kToolItems; }

QIcon PromptIcon(int image) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  static const QColor kColours[3] = {QColor(90, 90, 90), QColor(40, 120, 200), QColor(200, 120, 30)};
  // Picture numbers 0 to 2 choose a colour and any other falls back to grey; for example 5 draws
  // like 0.
  QColor c = kColours[image >= 0 && image < 3 ? image : 0];
  p.setPen(QPen(c, 1.5));
  p.setBrush(c.lighter(170));
  // A 12-pixel circle with 2 pixels left free on each side of the 16-pixel picture.
  p.drawEllipse(QRectF(2, 2, 12, 12));
  return QIcon(pm);
}

QIcon PageShownIcon(bool shown) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1.2));
  // Green means shown and light grey hidden, so the same mark serves both states in the page list.
  p.setBrush(shown ? QColor(60, 160, 80) : QColor(230, 230, 230));
  // Half-pixel corners put the thin outline on pixel centres, so it stays sharp under
  // antialiasing.
  p.drawRect(QRectF(2.5, 3.5, 11, 9));
  return QIcon(pm);
}

namespace {

// A sheet of paper in a 16-pixel picture, filled as the page's state shows.
void Sheet(QPainter& p, const QColor& fill, double x = 3.5, double y = 2.5) {
  // A 9 by 11 rectangle from (x, y); the defaults give 3.5 to 12.5 across and 2.5 to 13.5 down,
  // centred in 16 pixels.
  p.setPen(QPen(QColor(60, 60, 60), 1.0));
  p.setBrush(fill);
  p.drawRect(QRectF(x, y, 9, 11));
}

}  // namespace

QIcon PageManagerPicture(int picture) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Only 0 to 3 draw anything; any other number returns the blank transparent picture.
  switch (picture) {
    case 0: {  // the current page: a pointer
      QPainterPath arrow(QPointF(4, 3));
      arrow.lineTo(12, 8);
      arrow.lineTo(4, 13);
      arrow.closeSubpath();
      p.setPen(QPen(QColor(30, 70, 150), 1.0));
      p.setBrush(QColor(60, 120, 220));
      p.drawPath(arrow);
      break;
    }
    case 1:  // free: an outline only
      p.setPen(QPen(QColor(150, 150, 150), 1.0, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      // The same rectangle as Sheet's default, but dotted and left unfilled, so a free page
      // differs from a sheet only by its outline.
      p.drawRect(QRectF(3.5, 2.5, 9, 11));
      break;
    case 2: Sheet(p, QColor(225, 225, 225)); break;
    case 3:
      Sheet(p, QColor(60, 160, 80));
      p.setPen(QPen(Qt::white, 1.2));
      // These two strokes form a white tick over the green sheet.
      p.drawLine(QPointF(5.5, 8), QPointF(7.5, 10.5));
      p.drawLine(QPointF(7.5, 10.5), QPointF(10.5, 5.5));
      break;
    default: break;
  }
  return QIcon(pm);
}

QIcon PageManagerIcon(int index) {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor shown(60, 160, 80), hidden(225, 225, 225), ink(40, 40, 40);
  // Indexes 0 to 6 each draw a picture; any other leaves the 24-pixel icon blank.
  switch (index) {
    case 0:  // keep the page left behind shown: two sheets, both filled
      Sheet(p, shown, 3.5, 3.5);
      Sheet(p, shown, 10.5, 8.5);
      break;
    case 1:  // other pages in their colours: a sheet of coloured strokes
      Sheet(p, Qt::white, 6.5, 5.5);
      p.setPen(QPen(Qt::red, 1.5));
      p.drawLine(QPointF(8, 9), QPointF(14, 9));
      p.setPen(QPen(Qt::blue, 1.5));
      p.drawLine(QPointF(8, 12), QPointF(14, 12));
      p.setPen(QPen(QColor(0, 150, 0), 1.5));
      p.drawLine(QPointF(8, 15), QPointF(14, 15));
      break;
    case 2:  // settings copy: a hand over a sheet
      Sheet(p, hidden, 3.5, 3.5);
      p.setPen(QPen(ink, 1.5));
      p.drawLine(QPointF(14, 20), QPointF(14, 11));
      p.drawLine(QPointF(17, 20), QPointF(17, 12));
      p.drawLine(QPointF(20, 20), QPointF(20, 13));
      p.drawLine(QPointF(12, 20), QPointF(21, 20));
      break;
    case 3:  // show all: three filled sheets
      // Each sheet steps 6 across and 3 down: x runs 2.5, 8.5, 14.5 and y 3.5, 6.5, 9.5, so the
      // last ends at 23.5 by 20.5, inside 24.
      for (int i = 0; i < 3; ++i) Sheet(p, shown, 2.5 + i * 6, 3.5 + i * 3);
      break;
    case 4:  // hide all: three empty sheets
      for (int i = 0; i < 3; ++i) Sheet(p, hidden, 2.5 + i * 6, 3.5 + i * 3);
      break;
    case 5:  // fit on switch: a sheet in a frame of corners
      Sheet(p, shown, 7.5, 6.5);
      p.setPen(QPen(ink, 1.5));
      // Four L-shaped corners, each 4 pixels long on both arms, at 3 and 21, frame the sheet.
      p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(3, 3), QPointF(7, 3)}));
      p.drawPolyline(QPolygonF({QPointF(17, 3), QPointF(21, 3), QPointF(21, 7)}));
      p.drawPolyline(QPolygonF({QPointF(3, 17), QPointF(3, 21), QPointF(7, 21)}));
      p.drawPolyline(QPolygonF({QPointF(17, 21), QPointF(21, 21), QPointF(21, 17)}));
      break;
    case 6:  // settings to all: one sheet fanning out to three
      Sheet(p, shown, 2.5, 7.5);
      p.setPen(QPen(ink, 1.2));
      // Three lines fan out from (12, 12) to heights 4, 12 and 20, where the small sheets sit.
      for (int y : {4, 12, 20}) p.drawLine(QPointF(12, 12), QPointF(17, y));
      for (int y : {4, 12, 20}) {
        p.setBrush(hidden);
        // Each small sheet is 4 by 5 and centred on its line's end, y minus 2.5 to y plus 2.5,
        // with the 1.2 ink pen still set as its outline.
        p.drawRect(QRectF(17.5, y - 2.5, 4, 5));
      }
      break;
    default: break;
  }
  return QIcon(pm);
}

}  // namespace korvo
