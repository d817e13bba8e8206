// velmora-gallery OUT.png: every widget kind in its states (normal, pressed, hover, rotated,
// drawn from pictures) on one sheet, to look the controls over at a glance.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "controls/CPngSliderCtrl.h"
#include "controls/WidgetRenderer.h"

namespace {

using velmora::controls::CPngSliderCtrl;
using velmora::controls::HostedMessage;
using velmora::controls::MouseMessage;

// Each widget gets a cell of kCellW by kCellH and is drawn kPad inside its edges, so its room is
// 230 - 28 = 202 by 120 - 28 = 92 pixels.
constexpr int kCellW = 230;
constexpr int kCellH = 120;
// kLabelW is the column of row names at the left, and kHeaderH is the band of column titles at the
// top.
constexpr int kLabelW = 170;
constexpr int kHeaderH = 34;
constexpr int kPad = 14;

// The column order fixes the indexes main tests: 1 is pressed, 2 hover, 3 rotated and 4 pictures.
// Each title's bytes are read as UTF-8 when drawn.
const char* const kColumns[] = {"normal", "pressed", "hover", "rotated 20\xC2\xB0", "pictures"};

// Holds the paths of the images MakePictures writes. The three-entry arrays follow the three state
// images a widget takes, and strip holds the five numbered squares.
struct Pictures {
    std::string face[3];
    std::string thumb[3];
    std::string levelBack;
    std::string levelFront;
    std::string knob;
    std::string photo;
    std::vector<std::string> strip;
};

// Paints into a transparent, antialiased image of w by h, saves it as `name` under `dir` and
// returns the path. The painter lives in its own block so it has finished with the image before
// save is called.
std::string SavePicture(const QString& dir, const QString& name, int w, int h,
                        const std::function<void(QPainter&, QRectF)>& draw) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, QRectF(0, 0, w, h));
    }
    const QString path = QDir(dir).filePath(name);
    image.save(path);
    return path.toStdString();
}

// Writes every image the picture column uses into `dir`; the returned paths stay valid only while
// that folder exists.
Pictures MakePictures(const QString& dir) {
    Pictures pics;
    // Each state has one top colour and one bottom colour. Face i is a vertical gradient of row i;
    // thumb i is a radial gradient from the top colour lightened to the bottom colour.
    const QColor faces[3][2] = {{QColor(70, 90, 120), QColor(40, 52, 72)},
                                {QColor(255, 170, 60), QColor(200, 100, 20)},
                                {QColor(100, 130, 170), QColor(60, 80, 110)}};
    for (int i = 0; i < 3; ++i) {
        pics.face[i] = SavePicture(dir, QStringLiteral("face%1.png").arg(i), 160, 80,
                                   [&](QPainter& p, QRectF r) {
                                       QLinearGradient g(r.topLeft(), r.bottomLeft());
                                       g.setColorAt(0, faces[i][0]);
                                       g.setColorAt(1, faces[i][1]);
                                       p.setPen(QPen(QColor(255, 255, 255, 60), 2));
                                       p.setBrush(g);
                                       p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 14, 14);
                                   });
        pics.thumb[i] = SavePicture(dir, QStringLiteral("thumb%1.png").arg(i), 60, 60,
                                    [&](QPainter& p, QRectF r) {
                                        QRadialGradient g(r.center(), r.width() / 2);
                                        g.setColorAt(0, faces[i][0].lighter(150));
                                        g.setColorAt(1, faces[i][1]);
                                        p.setPen(Qt::NoPen);
                                        p.setBrush(g);
                                        p.drawEllipse(r.adjusted(2, 2, -2, -2));
                                    });
    }
    // A dark band with a tick every 10 pixels from x = 10 to 190, 19 ticks in all.
    pics.levelBack = SavePicture(dir, "level_back.png", 200, 40, [](QPainter& p, QRectF r) {
        p.fillRect(r, QColor(30, 34, 40));
        p.setPen(QColor(70, 76, 86));
        for (int x = 10; x < 200; x += 10) {
            p.drawLine(QPointF(x, 6), QPointF(x, 34));
        }
    });
    // Green at the left, yellow at 70% of the width and red at the right.
    pics.levelFront = SavePicture(dir, "level_front.png", 200, 40, [](QPainter& p, QRectF r) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor(40, 200, 90));
        g.setColorAt(0.7, QColor(240, 220, 40));
        g.setColorAt(1, QColor(240, 60, 40));
        p.fillRect(r, g);
    });
    // The highlight's centre sits 15 pixels up and left of the middle. The orange line from (50,
    // 60) to (50, 90) points straight down in the picture.
    pics.knob = SavePicture(dir, "knob.png", 100, 100, [](QPainter& p, QRectF r) {
        QRadialGradient g(r.center() - QPointF(15, 15), 70);
        g.setColorAt(0, QColor(150, 155, 165));
        g.setColorAt(1, QColor(40, 42, 48));
        p.setPen(QPen(QColor(20, 20, 20), 2));
        p.setBrush(g);
        p.drawEllipse(r.adjusted(4, 4, -4, -4));
        p.setPen(QPen(QColor(255, 140, 40), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(50, 60), QPointF(50, 90));
    });
    // A sky gradient, a sun and two overlapping hills, used wherever a widget shows a single
    // photo.
    pics.photo = SavePicture(dir, "photo.png", 120, 80, [](QPainter& p, QRectF r) {
        QLinearGradient sky(r.topLeft(), r.bottomLeft());
        sky.setColorAt(0, QColor(90, 150, 230));
        sky.setColorAt(1, QColor(200, 225, 250));
        p.fillRect(r, sky);
        p.setBrush(QColor(250, 210, 60));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(90, 22), 12, 12);
        p.setBrush(QColor(60, 130, 70));
        p.drawPolygon(QPolygonF({QPointF(0, 80), QPointF(40, 35), QPointF(80, 80)}));
        p.setBrush(QColor(40, 100, 55));
        p.drawPolygon(QPolygonF({QPointF(50, 80), QPointF(85, 45), QPointF(120, 80)}));
    });
    const QColor stripColors[] = {QColor(220, 80, 80), QColor(80, 170, 220), QColor(120, 200, 90),
                                  QColor(230, 180, 60), QColor(170, 110, 220)};
    // Five squares in different colours, numbered 1 to 5, so a strip's order and its selected
    // entry can be read off the sheet.
    for (int i = 0; i < 5; ++i) {
        pics.strip.push_back(SavePicture(dir, QStringLiteral("pic%1.png").arg(i), 80, 80,
                                         [&](QPainter& p, QRectF r) {
                                             p.fillRect(r, stripColors[i]);
                                             p.setPen(Qt::white);
                                             QFont f("DejaVu Sans");
                                             f.setPixelSize(36);
                                             f.setBold(true);
                                             p.setFont(f);
                                             p.drawText(r, Qt::AlignCenter, QString::number(i + 1));
                                         }));
    }
    return pics;
}

// The pictures a picture strip always shows.
const Pictures* g_Pictures = nullptr;

// A calm look shared by the rows: dark faces, an orange accent for pressed states.
void BaseLook(velmora::controls::CPngSliderCtrl& w) {
    // Applied to each widget before its row's setup, so a row sets only what differs from this
    // look. Style 1 is the default here, and the flat rows switch it.
    w.style = 1;
    w.faceStyle.color1 = 0xFF2B3440;
    w.faceStyle.color2 = 0xFF3A4656;
    w.faceStyle.color3 = 0xFF8A96A8;
    w.faceStyle.border = 0xFF56657A;
    w.thumbStyle.color1 = 0xFF4A90D9;
    w.thumbStyle.color2 = 0xFFFF9F30;
    w.thumbStyle.color3 = 0xFF7DB8F0;
    w.thumbStyle.border = 0xFFE8EEF5;
    w.captionColor = 0xFFF2F5F8;
    w.faceStyle.textSizeFraction = 0.32f;
}

// A toggle as the demo panel has it: a round thumb on a pill, green when on.
void ToggleLook(velmora::controls::CPngSliderCtrl& w) {
    // The toggle rows call this first and then set their own value and pictures on top.
    w.kind = 1;
    w.faceStyle.sizeFraction = 0.6f;
    w.thumbStyle.sizeFraction = 0.5f;
    w.thumbStyle.borderFraction = 0.0f;
    w.thumbRatio = 1.0;
    w.subRangeStart = 0.2;
    w.subRangeEnd = 0.8;
    w.thumbStyle.color1 = 0xFF37C871;
    w.thumbStyle.color2 = 0xFF8A96A8;
}

// A row's setup receives the Pictures only in the pictures column and nullptr elsewhere, so the
// other columns show drawn looks.
struct Row {
    const char* name;
    std::function<void(velmora::controls::CPngSliderCtrl&, const Pictures*)> setup;
    bool pressable = true;
    int width = 0;  // the widget's width when narrower than the cell (upright widgets)
};

// Each row's name begins with its widget kind. main skips the pictures column for names starting
// with 'f', so the flat rows must keep that first letter and no other row may start with it.
std::vector<Row> Rows() {
    return {
        {"0 fader",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             w.kind = 0;
             w.faceStyle.sizeFraction = 0.16f;
             w.faceStyle.borderFraction = 0.0f;
             w.thumbStyle.sizeFraction = 0.86f;
             w.thumbStyle.cornerFraction = 0.35f;
             w.thumbStyle.borderFraction = 0.0f;
             w.thumbRatio = 0.42;
             w.SetValue(65);
             if (pics != nullptr) {
                 // With pictures only: a back image plus one thumb image per state.
                 w.backgroundImage = pics->levelBack;
                 for (int i = 0; i < 3; ++i) {
                     w.imageSet[i] = pics->thumb[i];
                 }
             }
         }},
        {"0 fader, steps",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 0;
             w.showStepZones = true;
             w.faceStyle.sizeFraction = 0.16f;
             w.faceStyle.borderFraction = 0.0f;
             w.thumbStyle.sizeFraction = 0.7f;
             w.thumbStyle.cornerFraction = 0.3f;
             w.thumbStyle.borderFraction = 0.0f;
             w.thumbRatio = 0.4;
             w.SetValue(30);
         }},
        {"0 fader, upright",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             w.kind = 0;
             w.faceStyle.sizeFraction = 0.2f;
             w.faceStyle.borderFraction = 0.0f;
             w.thumbStyle.sizeFraction = 0.9f;
             w.thumbStyle.cornerFraction = 0.35f;
             w.thumbStyle.borderFraction = 0.0f;
             w.thumbRatio = 0.5;
             w.SetRange(100, 0, 0.01);  // as the panel's faders: higher values higher up
             w.SetValue(70);
             if (pics != nullptr) {
                 for (int i = 0; i < 3; ++i) {
                     // The upright fader takes the three face pictures as its state images.
                     w.imageSet[i] = pics->face[i];
                 }
             }
         },
         true, 40},
        {"1 toggle",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             ToggleLook(w);
             w.SetValue(100);
             if (pics != nullptr) {
                 w.backgroundImage = pics->levelBack;
             }
         },
         false},
        {"1 toggle, pictures",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             ToggleLook(w);
             w.SetValue(0);
             if (pics != nullptr) {
                 w.backgroundImage = pics->levelBack;
                 // The three thumb pictures take the place of the drawn thumb, one per state.
                 w.stateImages = {pics->thumb[0], pics->thumb[1], pics->thumb[2]};
             }
         },
         false},
        {"2 lamp",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             w.kind = 2;
             w.caption = "ON AIR";
             w.thumbStyle.color1 = 0xFF5A1E1E;
             w.thumbStyle.color2 = 0xFFE53935;
             w.fadeLevel = 1.0;
             if (pics != nullptr) {
                 w.stateImages = {pics->face[0], pics->face[1], pics->face[2]};
             }
         },
         false},
        {"3 button",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             w.kind = 3;
             w.caption = "GO";
             w.thumbStyle.color1 = 0xFF2F6DB5;
             w.thumbStyle.color2 = 0xFFFF9F30;
             if (pics != nullptr) {
                 w.stateImages = {pics->face[0], pics->face[1], pics->face[2]};
             }
         }},
        {"3 button, fade .5",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 3;
             w.caption = "Cue 12";
             w.thumbStyle.color1 = 0xFF2F6DB5;
             w.thumbStyle.color2 = 0xFFFF9F30;
             w.fadeLevel = 0.5;
         }},
        {"3 button, long caption",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 3;
             w.caption = "Scene A Scene B Scene C";
             w.faceStyle.textSizeFraction = 0.3f;
             w.thumbStyle.color1 = 0xFF2F6DB5;
             w.thumbStyle.color2 = 0xFFFF9F30;
         }},
        {"4 knob",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             w.kind = 4;
             w.faceStyle.color1 = 0xFF3A4656;
             w.faceStyle.borderFraction = 0.04f;
             w.thumbRatio = 2.6;
             w.SetRange(0, 100, 0.1);
             w.SetFraction(0.3);
             w.ValueFromFraction();
             if (pics != nullptr) {
                 w.stateImages = {pics->knob, pics->knob, pics->knob};
             }
         }},
        {"5 label",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 5;
             w.caption = "Stage left";
             w.faceStyle.textSizeFraction = 0.4f;
         },
         false},
        {"5 label, long",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 5;
             w.caption = "A label longer than its place wraps and is cut at its edges";
             // textFormat 1 is what sets this row apart from "5 label", besides its caption and
             // text size.
             w.textFormat = 1;
             w.faceStyle.textSizeFraction = 0.3f;
         },
         false},
        {"6 panel",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             w.kind = 6;
             w.faceStyle.cornerFraction = 0.3f;
             w.faceStyle.borderFraction = 0.06f;
             if (pics != nullptr) {
                 w.stateImages[0] = pics->photo;
             }
         },
         false},
        {"7 time, cells",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 7;
             w.formatCode = 9;
             w.textFormat = 37;
             // Three millisecond digits fit a fifth of the width at this size.
             w.faceStyle.textSizeFraction = 0.2f;
             // Read as milliseconds, 3723456 is 1 hour, 2 minutes and 3.456 seconds.
             w.SetValue(3723456);
         }},
        {"7 time, 7-segment",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 7;
             w.formatCode = 6;
             w.textFormat = 600;
             w.captionColor = 0xFFFF3B30;
             // Read as milliseconds, 62000 is 1 minute and 2 seconds.
             w.SetValue(62000);
         }},
        {"8 level bar",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             w.kind = 8;
             w.thumbStyle.color1 = 0xFF1D232B;
             w.thumbStyle.color2 = 0xFF37C871;
             w.faceStyle.borderFraction = 0.04f;
             w.SetRange(0, 100, 1);
             w.SetValue(70);
             if (pics != nullptr) {
                 // The back and front level pictures, with the third state left empty.
                 w.stateImages = {pics->levelBack, pics->levelFront, ""};
             }
         },
         false},
        {"9 picture",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             w.kind = 9;
             w.thumbStyle.borderFraction = 0.03f;
             w.thumbStyle.cornerFraction = 0.15f;
             w.imageOpacity = 1.0;
             if (pics != nullptr) {
                 // The photo and the second face picture, with the third entry left empty.
                 w.stateImages = {pics->photo, pics->face[1], ""};
             }
         }},
        {"10 pie",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 10;
             // Three segments, each inside "[-" and "-]", giving a PieV value, an RGB colour and a
             // PieT title; the values here are 120, 90 and 60.
             w.caption =
                 "[-[PieV:120](RGB:074,144,217,255)[PieT:Mics]-]"
                 "[-[PieV:90](RGB:255,159,048,255)[PieT:Band]-]"
                 "[-[PieV:60](RGB:055,200,113,255)[PieT:FX]-]";
             w.captionColor = 0xFFFFFFFF;
             w.faceStyle.textSizeFraction = 0.5f;
         },
         false},
        {"12 ring gauge",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 12;
             // The caption is set apart from the value, so "72%" and SetValue(72) are kept in step
             // by hand.
             w.caption = "72%";
             w.thumbStyle.color1 = 0xFF37C871;
             w.thumbStyle.color2 = 0xFF2B3440;
             w.thumbStyle.sizeFraction = 0.5f;
             w.thumbStyle.borderFraction = 0.2f;
             w.faceStyle.textSizeFraction = 0.25f;
             w.SetRange(0, 100, 0.01);
             w.SetValue(72);
         },
         false},
        {"13 needle",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 13;
             w.faceStyle.sizeFraction = 0.9f;
             w.faceStyle.color1 = 0xFF222A33;
             w.thumbStyle.color1 = 0xFFFF9F30;
             w.SetFraction(0.2);
             w.SetValue(40);
         },
         false},
        {"13 clock",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 13;
             w.faceStyle.color1 = 0xFF222A33;
             w.thumbStyle.color1 = 0xFFF2F5F8;
             w.thumbStyle.color2 = 0xFF7DB8F0;
             w.thumbStyle.color3 = 0xFFFF5A4F;
             w.SetValue(16510000);
         },
         false},
        {"14 polar pad",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 14;
             w.faceStyle.color1 = 0xFF2B3440;
             w.faceStyle.border = 0x203C9BFF;
             w.faceStyle.sizeFraction = 0.4f;
             w.faceStyle.textSizeFraction = 0.1f;
             w.thumbStyle.sizeFraction = 0.3f;
         }},
        {"15 picture strip",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             // Reads g_Pictures instead of the pics argument, so the strip has its pictures in
             // every column. g_Pictures must already point at MakePictures' result when this setup
             // runs.
             const Pictures* pics = g_Pictures;
             w.kind = 15;
             w.faceStyle.color1 = 0xFF1D232B;
             w.faceStyle.cornerFraction = 0.1f;
             velmora::controls::PictureList list;
             list.kind = 15;
             list.files = pics->strip;
             // selected is an index into files, so 1 is the square numbered 2.
             list.selected = 1;
             w.pictureList = list;
         }},
        {"16 flat strip",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             const Pictures* pics = g_Pictures;
             w.kind = 16;
             w.faceStyle.color1 = 0xFF1D232B;
             w.faceStyle.cornerFraction = 0.1f;
             velmora::controls::PictureList list;
             list.kind = 16;
             list.files = pics->strip;
             // Index 2 is the square numbered 3; scroll is set to 0.5.
             list.selected = 2;
             list.scroll = 0.5;
             w.pictureList = list;
         }},
        {"17 captioned panel",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             w.kind = 17;
             w.caption = "Monitor mix";
             w.faceStyle.cornerFraction = 0.3f;
             w.faceStyle.borderFraction = 0.06f;
             if (pics != nullptr) {
                 w.stateImages[0] = pics->face[0];
             }
         },
         false},
        {"18 picture panel",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures* pics) {
             w.kind = 18;
             w.faceStyle.color1 = 0xFF3A4656;
             w.faceStyle.cornerFraction = 0.2f;
             w.faceStyle.borderFraction = 0.0f;
             if (pics != nullptr) {
                 w.stateImages[0] = pics->photo;
             }
         },
         false},
        {"333 key",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             // 333 is a kind number of its own, outside the 0 to 18 run of the rows above.
             w.kind = 333;
             w.caption = "KeyBoard";
         },
         false},
        {"flat, style 0",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 0;
             w.style = 0;
             w.thumbRatio = 0.4;
             w.SetValue(40);
         }},
        {"flat level, style 2",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 8;
             w.style = 2;
             w.SetRange(0, 100, 1.0);
             w.SetValue(80);
         },
         false},
        {"flat level, upright",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 8;
             w.style = 2;
             w.thumbRatio = 0.3;
             w.faceStyle.textSizeFraction = 0.15f;
             w.SetRange(0, 100, 1.0);
             w.SetValue(80);
         },
         false, 56},
        {"flat fader, upright",
         [](velmora::controls::CPngSliderCtrl& w, const Pictures*) {
             w.kind = 0;
             w.style = 0;
             w.thumbRatio = 0.4;
             w.faceStyle.textSizeFraction = 0.15f;
             w.SetRange(100, 0, 0.01);
             w.SetValue(70);
         },
         true, 56},
    };
}

// Sets the font and a light grey pen on each call, so labels look the same whatever the painter
// held before. TextSingleLine keeps a long name on one line within r.
void DrawLabel(QPainter& p, const QRectF& r, const QString& text, int px, bool bold,
               Qt::Alignment align) {
    QFont font("DejaVu Sans");
    font.setPixelSize(px);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(QColor(200, 206, 214));
    p.drawText(r, align | Qt::TextSingleLine, text);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage; 1 means a missing temporary folder or a failed write; 0 means
    // success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-gallery OUT.png\n");
        return 2;
    }
    // An outside QT_QPA_PLATFORM is kept, and offscreen is set otherwise. This must come before
    // QGuiApplication is built, since the platform is chosen then.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // The temporary folder, and every picture file with it, is removed when main returns, after
    // the sheet has been drawn.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "velmora-gallery: no temporary folder\n");
        return 1;
    }
    const Pictures pics = MakePictures(dir.path());
    // This must be set before Rows' setups run, since the strip rows read it. pics lives until
    // main ends, so it outlives every use.
    g_Pictures = &pics;
    const std::vector<Row> rows = Rows();
    const int columns = static_cast<int>(std::size(kColumns));
    // With five columns the sheet is 170 + 5 x 230 + 14 = 1334 pixels wide. Its height is the
    // 34-pixel header, plus 120 per row, plus 14 of padding.
    const int width = kLabelW + columns * kCellW + kPad;
    const int height = kHeaderH + static_cast<int>(rows.size()) * kCellH + kPad;

    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x1E, 0x1E, 0x1E));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    // Column titles are centred over each cell, to the right of the label column.
    for (int c = 0; c < columns; ++c) {
        DrawLabel(p, QRectF(kLabelW + c * kCellW, 0, kCellW, kHeaderH),
                  QString::fromUtf8(kColumns[c]), 15, true, Qt::AlignCenter);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int top = kHeaderH + static_cast<int>(r) * kCellH;
        // Odd rows get a slightly lighter band so rows can be told apart across the sheet.
        if (r % 2 == 1) {
            p.fillRect(QRect(0, top, width, kCellH), QColor(0x24, 0x24, 0x26));
        }
        // Row names sit kPad in from the left edge, vertically centred in their row.
        DrawLabel(p, QRectF(kPad, top, kLabelW - kPad, kCellH), QString::fromUtf8(rows[r].name), 14,
                  false, Qt::AlignLeft | Qt::AlignVCenter);
        for (int c = 0; c < columns; ++c) {
            // Only the last column passes the pictures to the setup.
            const bool pictures = c == 4;
            if (pictures && rows[r].name[0] == 'f') {
                continue;  // the flat styles draw no pictures
            }
            // Each cell gets a fresh widget, so a press in one column leaves no state behind in
            // the next.
            velmora::controls::CPngSliderCtrl w;
            BaseLook(w);
            // The widget's box is the cell less kPad on every side; in column 0 it runs from x =
            // 184 to 386.
            int left = kLabelW + c * kCellW + kPad;
            const int cellTop = top + kPad;
            int right = kLabelW + (c + 1) * kCellW - kPad;
            // A fixed width is centred in the cell: in column 0, a width of 40 gives a middle of
            // 285 and runs from x = 265 to 305.
            if (rows[r].width > 0) {
                const int middle = (left + right) / 2;
                left = middle - rows[r].width / 2;
                right = left + rows[r].width;
            }
            const int bottom = top + kCellH - kPad;
            // Only column 3 turns the widget, by 20; every other cell passes -1.
            w.rotation = c == 3 ? 20 : -1;
            // The rectangle is set before the setup, so the setup works on a widget that already
            // has its place. It is set again after, so the widget is placed once more with the
            // row's settings in force.
            w.SetWidgetRect(left, cellTop, right, bottom);
            rows[r].setup(w, pictures ? &pics : nullptr);
            w.SetWidgetRect(left, cellTop, right, bottom);
            // cx, cy is the middle of the widget's box, where the press and the hover move land.
            const int cx = (left + right) / 2;
            const int cy = (cellTop + bottom) / 2;
            // Pressed column: a left press at the centre, or for kind 14 a fifth of the width
            // right of it. Kinds 4 and 14 are then dragged up by a quarter of the height (23
            // pixels in a 92-pixel cell), with the same flag true as in the press.
            if (c == 1) {
                const int px = w.kind == 14 ? cx + (right - left) / 5 : cx;
                w.ProcessHostedMessage(
                    {velmora::controls::MouseMessage::kLeftDown, px, cy, true, 0});
                if (w.kind == 14 || w.kind == 4) {
                    w.ProcessHostedMessage({velmora::controls::MouseMessage::kMove, px,
                                            cy - (bottom - cellTop) / 4, true, 0});
                }
            } else if (c == 2) {
                // Hover column: a plain move to the centre, with the flag that the press sets true
                // left false.
                w.ProcessHostedMessage({velmora::controls::MouseMessage::kMove, cx, cy, false, 0});
            }
            velmora::controls::RenderWidget(p, w);
        }
    }
    // The painter is ended before saving, so the image is no longer being painted on.
    p.end();
    // The output name is converted with the local 8-bit encoding, the form in which command-line
    // arguments arrive.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "velmora-gallery: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
