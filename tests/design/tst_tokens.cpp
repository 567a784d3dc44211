/*
 * Checks the design tokens: each fence tint's opaque colour and its subtle glass wash, the
 * four-colour wallpaper backdrops, the spring presets and the reduced-motion crossfade. It also
 * checks how the design environment reads a scheme from a palette and shares its settings with its
 * dark variant. Each `_data` slot builds a table that its matching slot fetches row by row. Colour
 * channels are compared through `near` rather than exactly.
 */
#include "core/models/EnumTraits.h"
#include "design/DesignEnvironment.h"
#include "design/LiquidGlassTokens.h"

#include <QtTest>

using namespace mv;

namespace {

// Passes when the absolute difference is at most the tolerance, inclusive: with the default 0.002,
// 0.621 against 0.62 passes and 0.625 fails.
bool near(double a, double b, double tolerance = 0.002)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

// Each private slot is one test. QtTest calls a slot's `_data` table first, then runs the slot
// once for each row.
class TokensTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tintColours_data()
    {
        // The column order must match the order of the values streamed into each row below.
        QTest::addColumn<FenceTintPalette>("tint");
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("blue");
        // Each tint's own sRGB table, opaque, not derived from its hex accent.
        QTest::newRow("crystal") << FenceTintPalette::crystal << 0.62 << 0.84 << 1.0;
        QTest::newRow("cerulean") << FenceTintPalette::cerulean << 0.18 << 0.64 << 1.0;
        QTest::newRow("mint") << FenceTintPalette::mint << 0.20 << 0.83 << 0.60;
        QTest::newRow("amber") << FenceTintPalette::amber << 0.96 << 0.62 << 0.08;
        QTest::newRow("violet") << FenceTintPalette::violet << 0.65 << 0.55 << 0.98;
        QTest::newRow("rose") << FenceTintPalette::rose << 0.98 << 0.44 << 0.52;
        QTest::newRow("graphite") << FenceTintPalette::graphite << 0.58 << 0.64 << 0.72;
    }

    void tintColours()
    {
        QFETCH(FenceTintPalette, tint);
        QFETCH(double, red);
        QFETCH(double, green);
        QFETCH(double, blue);
        // Only the three colour channels get the tolerance. The alpha must come back exactly
        // opaque.
        const QColor color = swiftUIColor(tint);
        QVERIFY(near(color.redF(), red));
        QVERIFY(near(color.greenF(), green));
        QVERIFY(near(color.blueF(), blue));
        QCOMPARE(color.alphaF(), 1.0f);
    }

    // Crystal's wash is plain white rather than its own tint, at alpha 0.14. Graphite keeps its
    // own colour at 0.22. `rgb()` drops alpha, so hue and opacity are checked apart.
    void subtleGlassTint()
    {
        const QColor crystal = mv::subtleGlassTint(FenceTintPalette::crystal);
        QCOMPARE(crystal.rgb(), QColor(Qt::white).rgb());
        QVERIFY(near(crystal.alphaF(), 0.14));
        const QColor graphite = mv::subtleGlassTint(FenceTintPalette::graphite);
        QCOMPARE(graphite.rgb(), swiftUIColor(FenceTintPalette::graphite).rgb());
        QVERIFY(near(graphite.alphaF(), 0.22));
    }

    void backdropsHaveFourColoursInOrder()
    {
        // Every preset `allCases` yields must give exactly four colours, all opaque. Two presets
        // are then spot-checked by index: warmDusk's third stop, and tahoeAurora's first and last.
        for (const WallpaperPreset preset : allCases<WallpaperPreset>()) {
            const auto colors = backdropGradientColors(preset);
            QCOMPARE(colors.size(), std::size_t(4));
            for (const QColor& c : colors)
                QCOMPARE(c.alphaF(), 1.0f);
        }
        const auto dusk = backdropGradientColors(WallpaperPreset::warmDusk);
        QVERIFY(near(dusk[2].redF(), 0.72) && near(dusk[2].greenF(), 0.40) && near(dusk[2].blueF(), 0.22));
        const auto aurora = backdropGradientColors(WallpaperPreset::tahoeAurora);
        QVERIFY(near(aurora[0].redF(), 0.06) && near(aurora[3].blueF(), 0.50));
    }

    void springPresets_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        // The three springs keep the response and damping of their tokens.
        QTest::newRow("uiDefault") << 0 << int(GlassAnimationKind::uiDefault) << 0.36 << 1.0;
        QTest::newRow("momentum") << 1 << int(GlassAnimationKind::momentum) << 0.34 << 0.8;
        QTest::newRow("quickPress") << 2 << int(GlassAnimationKind::quickPress) << 0.20 << 1.0;
    }

    void springPresets()
    {
        QFETCH(int, which);
        QFETCH(int, kind);
        QFETCH(double, response);
        QFETCH(double, damping);
        // The row's `which` picks the accessor, and the `kind` column confirms that accessor hands
        // back the preset of that kind.
        const GlassAnimation& a = which == 0 ? GlassSpringPreset::uiDefault()
            : which == 1                     ? GlassSpringPreset::momentum()
                                             : GlassSpringPreset::quickPress();
        QCOMPARE(int(a.kind), kind);
        // Response and damping are compared exactly, so the tokens must hold these literals. With
        // response 0.36, the duration check expects 1469 × 0.36 ≈ 529 ms, give or take 10.
        // Momentum's 0.8 damping skips that check.
        QCOMPARE(a.response, response);
        QCOMPARE(a.dampingFraction, damping);
        // The custom curve must start at 0 and end at 1, whatever it does in between.
        QCOMPARE(a.curve.type(), QEasingCurve::Custom);
        QCOMPARE(a.curve.valueForProgress(0.0), 0.0);
        QCOMPARE(a.curve.valueForProgress(1.0), 1.0);
        // Settled within 0.1 %: a critically damped spring settles in about 1.47 responses.
        if (damping >= 1.0)
            QVERIFY(std::abs(a.durationMs - 1469 * response) <= 10);
        // Built once and shared.
        QCOMPARE(&a, which == 0 ? &GlassSpringPreset::uiDefault() : which == 1 ? &GlassSpringPreset::momentum() : &GlassSpringPreset::quickPress());
    }

    void criticalSpringNeverOvershootsButMomentumDoes()
    {
        double previous = 0;
        double peak = 0;
        // Samples 101 points. uiDefault must never fall and never pass 1, with 1e-9 of slack for
        // rounding. Momentum's peak must overshoot the target by more than 1 %.
        for (int i = 0; i <= 100; ++i) {
            const double v = GlassSpringPreset::uiDefault().curve.valueForProgress(i / 100.0);
            QVERIFY(v >= previous - 1e-9);
            QVERIFY(v <= 1.0 + 1e-9);
            previous = v;
            peak = std::max(peak, GlassSpringPreset::momentum().curve.valueForProgress(i / 100.0));
        }
        QVERIFY(peak > 1.01);
        // Half way through its response a critically damped spring is well under way.
        QVERIFY(GlassSpringPreset::springValue(0.36, 1.0, 0.18) > 0.7);
    }

    void crossfade()
    {
        const GlassAnimation& fade = GlassSpringPreset::reducedCrossfade();
        QCOMPARE(fade.kind, GlassAnimationKind::reducedCrossfade);
        // The crossfade is a fixed 180 ms ease-in-out, not a spring.
        QCOMPARE(fade.durationMs, 180);
        QCOMPARE(fade.curve.type(), QEasingCurve::InOutQuad);
    }

    void adaptiveHonoursReduceMotion()
    {
        DesignEnvironment environment;
        // With reduce motion off, `adaptive` returns the very preset it was given, compared by
        // address.
        QCOMPARE(&GlassSpringPreset::adaptive(GlassSpringPreset::quickPress(), environment), &GlassSpringPreset::quickPress());
        environment.setReduceMotion(true);
        // Once reduce motion is on, every spring is swapped for the crossfade.
        for (const GlassAnimation* a : {&GlassSpringPreset::uiDefault(), &GlassSpringPreset::momentum(), &GlassSpringPreset::quickPress()})
            QCOMPARE(GlassSpringPreset::adaptive(*a, environment).kind, GlassAnimationKind::reducedCrossfade);
    }

    void environmentReadsTheSchemeFromThePalette()
    {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 34));
        dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
        // A dark window behind light text reads as dark, and the reverse reads as light.
        QCOMPARE(DesignEnvironment::colorSchemeFromPalette(dark), ColorScheme::dark);
        QPalette light;
        light.setColor(QPalette::Window, QColor(240, 240, 240));
        light.setColor(QPalette::WindowText, QColor(20, 20, 20));
        QCOMPARE(DesignEnvironment::colorSchemeFromPalette(light), ColorScheme::light);

        DesignEnvironment environment;
        QSignalSpy changed(&environment, &DesignEnvironment::changed);
        environment.setColorScheme(ColorScheme::dark);
        // Setting the scheme it already holds emits nothing, so two identical calls give one
        // signal.
        environment.setColorScheme(ColorScheme::dark);
        QCOMPARE(changed.count(), 1);
    }

    // A HUD's variant is dark whatever the scheme of the environment it comes from, before and
    // after that scheme changes, and carries its reduce transparency and reduce motion, those
    // set before the variant was first asked for and those set after.
    void theDarkVariantIsDarkAndTakesTheSettings_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<bool>("reduceTransparency");
        QTest::addColumn<bool>("reduceMotion");
        // Eight rows cover every combination, named for example "dark, opaque, still" or plain
        // "light".
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
            for (const bool transparency : {false, true})
                for (const bool motion : {false, true})
                    QTest::addRow("%s%s%s", scheme == ColorScheme::dark ? "dark" : "light",
                                  transparency ? ", opaque" : "", motion ? ", still" : "")
                        << scheme << transparency << motion;
    }

    void theDarkVariantIsDarkAndTakesTheSettings()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(bool, reduceTransparency);
        QFETCH(bool, reduceMotion);
        DesignEnvironment environment;
        environment.setColorScheme(scheme);
        environment.setReduceTransparency(reduceTransparency);
        environment.setReduceMotion(reduceMotion);
        // The variant is a reference kept by the environment. Asking again gives the same object,
        // and a variant's own variant is itself.
        DesignEnvironment& hud = environment.darkVariant();
        QCOMPARE(&environment.darkVariant(), &hud);
        QCOMPARE(&hud.darkVariant(), &hud);
        QCOMPARE(hud.colorScheme(), ColorScheme::dark);
        QCOMPARE(hud.reduceTransparency(), reduceTransparency);
        QCOMPARE(hud.reduceMotion(), reduceMotion);

        // The spy is attached only after the variant exists. Flipping the source scheme leaves the
        // HUD dark and silent. Each of the two setting flips reaches it with one `changed`, hence
        // the count of 2.
        QSignalSpy changed(&hud, &DesignEnvironment::changed);
        environment.setColorScheme(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark);
        QCOMPARE(hud.colorScheme(), ColorScheme::dark);
        QCOMPARE(changed.count(), 0);
        environment.setReduceTransparency(!reduceTransparency);
        QCOMPARE(hud.reduceTransparency(), !reduceTransparency);
        environment.setReduceMotion(!reduceMotion);
        QCOMPARE(hud.reduceMotion(), !reduceMotion);
        QCOMPARE(changed.count(), 2);
    }
};

// Generates `main`, which builds the application object and runs every slot of this class.
QTEST_MAIN(TokensTest)
#include "tst_tokens.moc"
