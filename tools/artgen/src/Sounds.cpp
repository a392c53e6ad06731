// The game's sounds, synthesised: shots, bursts and impacts by the weapon classes our loads name,
// engines and footsteps by the movement classes our vehicles name, and the fixed effects, rally
// calls, background sets and fanfares. Written as RIFF WAVE PCM files in several formats.
#include "Nationalities.h"
#include "Sheets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

namespace artgen
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

// A sound being made: one or two channels of samples in [-1, 1].
struct Sound
{
    int rate = 22050;
    int channels = 1;
    int bits = 16;
    std::vector<double> l, r;

    // Both channels are filled with silence even for a one-channel sound, so the effects can pan
    // without asking; write() folds them together at the end. The channel and bit counts matter
    // only when the file is made.
    Sound(double seconds, int rate_, int channels_, int bits_) : rate(rate_), channels(channels_), bits(bits_)
    {
        const size_t n = size_t(seconds * rate);
        l.assign(n, 0.0);
        r.assign(n, 0.0);
    }
    size_t size() const { return l.size(); }
    double t(size_t i) const { return double(i) / rate; }
    // Adds to what is there, so layers mix and their sum may pass 1; waveFile scales it back.
    // Samples beyond the end are dropped, which lets an effect run over the end of a sound. A pan
    // of -1 is left and 1 is right: 0.5 puts half of v in the left channel and all of it in the
    // right.
    void add(size_t i, double v, double pan = 0.0)
    {
        if (i >= l.size())
            return;
        l[i] += v * (1.0 - std::max(0.0, pan));
        r[i] += v * (1.0 + std::min(0.0, pan));
    }
};

// A one-pole low-pass or high-pass filter and a resonant band-pass.
struct OnePole
{
    // The last output is the filter's memory, so one object serves one signal, in sample order.
    // high() runs low() and subtracts it, so calling both for the same sample would advance the
    // memory twice.
    double a, y = 0;
    OnePole(double cutoff, int rate) : a(1.0 - std::exp(-2.0 * kPi * cutoff / rate)) {}
    double low(double x) { return y += a * (x - y); }
    double high(double x) { return x - low(x); }
};

struct BandPass
{
    // Coefficients are already divided by a0, and the middle input term is left out because it is
    // zero for a band-pass. A higher q gives a narrower, longer ringing band. The last two inputs
    // and outputs are kept, so samples must come in order.
    double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double freq, double q, int rate)
    {
        const double w = 2 * kPi * freq / rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double run(double x)
    {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values must move along before the newer ones overwrite them.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Stretches a value from 0..1 to -1..1. Each call advances the generator, so an extra draw changes
// everything made later from the same generator.
double noise(Rng& rng)
{
    return rng.unit() * 2.0 - 1.0;
}

// A burst of filtered noise with an exponential decay: the body of shots and blasts.
void burst(Sound& s, double at, double length, double decay, double low, double high, double gain, Rng& rng,
           double pan = 0.0)
{
    // Here `low` is the cut-off of the low-pass and `high` that of the high-pass, so `low` is the
    // larger number: 9000 and 1500 keep the band from 1500 to 9000 Hz.
    OnePole lp(low, s.rate), hp(high, s.rate);
    const size_t start = size_t(at * s.rate), n = size_t(length * s.rate);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / s.rate;
        // The level rises over the first 12 samples, which avoids a click, and falls to about 37 %
        // after `decay` seconds. Choose a length of several decays: 0.02 with 0.004 ends below 1
        // %, while a short one is cut off audibly.
        const double env = std::exp(-t / decay) * std::min(1.0, t * s.rate / 12.0);
        s.add(start + i, hp.high(lp.low(noise(rng))) * env * gain, pan);
    }
}

// A sine whose pitch slides from f0 to f1: thumps, whistles, booms.
void sweep(Sound& s, double at, double length, double f0, double f1, double decay, double gain, double pan = 0.0)
{
    const size_t start = size_t(at * s.rate), n = size_t(length * s.rate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / s.rate, k = t / length;
        // Slides by equal ratios, as the ear hears pitch: from 140 to 55 Hz the midpoint is about
        // 88, not 97.5. Both frequencies must be above zero.
        const double f = f0 * std::pow(f1 / f0, k);
        // The phase is summed step by step because the frequency changes; computing it as f * t
        // would bend the pitch wrongly.
        phase += 2 * kPi * f / s.rate;
        // A decay of 0 selects another shape, a swell that rises and falls back to zero over the
        // whole length, as chirps and whistles use. The last factor is an attack of 2.5 ms.
        const double env = (decay > 0 ? std::exp(-t / decay) : std::sin(kPi * k)) * std::min(1.0, t * 400);
        s.add(start + i, std::sin(phase) * env * gain, pan);
    }
}

// A brass-like note: a few harmonics through a soft attack, with vibrato.
void horn(Sound& s, double at, double length, double freq, double gain, double pan = 0.0)
{
    const size_t start = size_t(at * s.rate), n = size_t(length * s.rate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / s.rate;
        // Vibrato of 0.6 % at 5.5 Hz that takes a quarter of a second to reach full depth, so
        // short notes stay nearly straight.
        const double f = freq * (1.0 + 0.006 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t * 4));
        phase += 2 * kPi * f / s.rate;
        // Rises in 1/30 s and reaches zero exactly at the end over the last 1/12 s, so notes can
        // follow each other without clicks.
        const double env = std::min(1.0, t * 30) * std::min(1.0, (length - t) * 12);
        double v = 0;
        // Harmonics are multiples of one phase and so stay locked together. The first two have
        // weight 1/h, the rest are weakened further: the third gets 1 / (3 * 1.6), about 0.21.
        for (int h = 1; h <= 6; ++h)
            v += std::sin(phase * h) / (h * (h < 3 ? 1.0 : 1.6));
        s.add(start + i, v * env * gain * 0.5, pan);
    }
}

// A voice shouting a vowel: a pulse train through two formants.
void shout(Sound& s, double at, double length, double pitch, double f1, double f2, double gain, Rng& rng, double pan)
{
    BandPass a(f1, 4, s.rate), b(f2, 5, s.rate);
    const size_t start = size_t(at * s.rate), n = size_t(length * s.rate);
    double phase = 0;
    // One draw per shout: the voice slides up or down by at most 15 % by its end.
    const double drift = rng.range(-0.15, 0.15);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / s.rate, k = t / length;
        // This phase counts whole cycles rather than radians, so its fraction is the place within
        // the current cycle.
        phase += pitch * (1 + drift * k + 0.02 * std::sin(2 * kPi * 6 * t)) / s.rate;
        // The pulse is high for 8 % of a cycle. The low value balances it, 0.08 * 1 against 0.92 *
        // 0.087, so the train has almost no constant offset to disturb the filters.
        const double pulse = phase - std::floor(phase) < 0.08 ? 1.0 : -0.087;
        // The factor 1.1 ends the swell at about 91 % of the length; the rest is silent.
        const double env = std::sin(kPi * std::min(1.0, k * 1.1));
        s.add(start + i, (a.run(pulse) + 0.6 * b.run(pulse) + 0.05 * noise(rng)) * env * gain, pan);
    }
}

// The ring lasts 0.35 s at a random base pitch. Higher partials are weaker and die sooner, with
// decay rates of 8, 14, 20 and 26 per second. All start at sine zero, so no attack ramp is needed.
void clank(Sound& s, double at, double gain, Rng& rng, double pan = 0.0)
{
    // Inharmonic partials that ring briefly: metal on metal.
    const double base = rng.range(380, 620);
    const double ratios[4] = {1.0, 2.76, 5.4, 8.93};
    const size_t start = size_t(at * s.rate), n = size_t(0.35 * s.rate);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / s.rate;
        double v = 0;
        for (int k = 0; k < 4; ++k)
            v += std::sin(2 * kPi * base * ratios[k] * t) * std::exp(-t * (8 + 6 * k)) / (1 + k);
        s.add(start + i, v * gain, pan);
    }
}

// A simple echo, as from hills around.
void echo(Sound& s, double delay, double feedback)
{
    // Works in place and forwards, so an echo is itself echoed: feedback 0.25 gives repeats of
    // 0.25, then 0.0625. It must stay below 1 to die away. It acts on what has been mixed so far,
    // so layers added afterwards stay dry, and a delay longer than the sound does nothing.
    const size_t d = size_t(delay * s.rate);
    for (size_t i = d; i < s.size(); ++i)
    {
        s.l[i] += s.l[i - d] * feedback;
        s.r[i] += s.r[i - d] * feedback;
    }
}

// --------------------------------------------------------------------------------------------
// The families of sounds.

enum class Shot
{
    Rifle,
    Pistol,
    Smg,
    LightMg,
    HeavyMg,
    Mortar,
    Cannon,
    HeavyCannon,
    BigGun,
    Rocket,
    Flame,
    Flare
};

// The kinds of explosion: blastOf chooses one from a load and blastSound renders it.
enum class Blast
{
    Small,
    HighExplosive,
    Big,
    Smoke,
    Gas,
    ArmourHit
};

// The kinds of movement: motionOf chooses one for a vehicle, fixedMotions sets some by class
// number, and motionSound renders them.
enum class Motion
{
    Foot,
    Truck,
    Car,
    Tracked,
    LightTank,
    HeavyTank,
    Boat,
    Rotor,
    Propeller,
    Glider,
    Horse,
    Wading,
    Tunnel,
    Skis,
    Sled
};

// Builds a shot in layers into a silent sound: a sharp crack of a few milliseconds, a body, and
// often a long low tail. The caller picks the length, and what does not fit is cut.
void shotSound(Sound& s, Shot kind, Rng& rng)
{
    switch (kind)
    {
    case Shot::Rifle:
    case Shot::Pistol:
        burst(s, 0, 0.02, 0.004, 9000, 1500, 1.0, rng);
        burst(s, 0.002, 0.5, kind == Shot::Rifle ? 0.07 : 0.04, 2400, 200, 0.8, rng);
        burst(s, 0.02, 0.9, 0.25, 900, 80, 0.25, rng);
        echo(s, 0.21, 0.25);
        break;
    case Shot::Smg:
    case Shot::LightMg:
    case Shot::HeavyMg:
    {
        // Rounds times gap sets how long the burst lasts: ten heavy rounds at 0.11 s start the
        // last one near 1.0 s, which has to fit the length chosen in weaponSounds.
        const int rounds = kind == Shot::Smg ? 7 : kind == Shot::LightMg ? 9 : 10;
        const double gap = kind == Shot::Smg ? 0.075 : kind == Shot::LightMg ? 0.09 : 0.11;
        for (int k = 0; k < rounds; ++k)
        {
            // Up to 8 ms of jitter keeps the rounds from being perfectly even; the crack and the
            // body share one start time so that they stay together.
            const double at = k * gap + rng.range(0, 0.008);
            burst(s, at, 0.015, 0.003, 9000, 1500, 0.8, rng);
            burst(s, at, 0.3, kind == Shot::HeavyMg ? 0.07 : 0.05, kind == Shot::HeavyMg ? 1500 : 2200, 150, 0.7, rng);
        }
        echo(s, 0.19, 0.2);
        break;
    }
    case Shot::Mortar:
        sweep(s, 0, 0.35, 140, 55, 0.12, 0.9);
        burst(s, 0, 0.6, 0.12, 700, 60, 0.5, rng);
        burst(s, 0.03, 1.0, 0.3, 300, 40, 0.25, rng);
        break;
    case Shot::Cannon:
    case Shot::HeavyCannon:
    case Shot::BigGun:
    {
        // One factor makes a gun larger by stretching its decays and lowering its pitch: at 1.6
        // the thump starts at 90 / 1.6, about 56 Hz, and lasts 0.96 s.
        const double big = kind == Shot::BigGun ? 1.6 : kind == Shot::HeavyCannon ? 1.25 : 1.0;
        burst(s, 0, 0.03, 0.006, 8000, 800, 0.9, rng);
        sweep(s, 0, 0.6 * big, 90 / big, 35, 0.18 * big, 0.9);
        burst(s, 0, 1.8, 0.35 * big, 600 / big, 30, 0.9, rng);
        burst(s, 0.05, 2.2, 0.8 * big, 200, 20, 0.3, rng);
        echo(s, 0.33, 0.3);
        break;
    }
    case Shot::Rocket:
    {
        burst(s, 0, 0.05, 0.02, 6000, 600, 0.7, rng);
        BandPass bp(900, 1.5, s.rate);
        // The filter is fed noise for 0.9 s, with a rise of 50 ms and a steady decay, for the rush
        // after the first bang.
        for (size_t i = 0; i < size_t(0.9 * s.rate); ++i)
        {
            const double t = s.t(i);
            s.add(i, bp.run(noise(rng)) * std::min(1.0, t * 20) * std::exp(-t * 2.5) * 1.4);
        }
        break;
    }
    case Shot::Flame:
    {
        OnePole lp(900, s.rate);
        for (size_t i = 0; i < s.size(); ++i)
        {
            const double t = s.t(i);
            // The level moves between 0.5 and 1.0 about seven times a second; the inner sine
            // shifts the timing so that the flutter is not regular.
            const double wobble = 0.75 + 0.25 * std::sin(2 * kPi * 7 * t + std::sin(2 * kPi * 1.3 * t));
            s.add(i, lp.low(noise(rng)) * wobble * std::min(1.0, t * 8) * std::min(1.0, (s.t(s.size()) - t) * 4) * 2.2);
        }
        break;
    }
    case Shot::Flare:
        burst(s, 0, 0.1, 0.03, 3000, 300, 0.7, rng);
        sweep(s, 0.05, 0.8, 400, 1400, 0, 0.25);
        break;
    }
}

// Renders an explosion from time zero, layered like a shot. Debris is panned, which is heard in a
// stereo sound and averaged out in a mono one.
void blastSound(Sound& s, Blast kind, Rng& rng)
{
    switch (kind)
    {
    case Blast::Small:
        burst(s, 0, 0.4, 0.06, 1500, 80, 0.8, rng);
        burst(s, 0.02, 0.8, 0.2, 400, 40, 0.4, rng);
        break;
    case Blast::HighExplosive:
    case Blast::Big:
    {
        // A big blast is the same recipe with factor 1.5: longer, with a lower thump, and with
        // debris falling until 1.95 s instead of 1.3 s.
        const double big = kind == Blast::Big ? 1.5 : 1.0;
        burst(s, 0, 0.05, 0.01, 7000, 500, 1.0, rng);
        sweep(s, 0, 0.8 * big, 70 / big, 28, 0.3 * big, 1.0);
        burst(s, 0, 2.4, 0.45 * big, 500, 25, 1.0, rng);
        // Falling earth and stones.
        for (int k = 0; k < 25; ++k)
            burst(s, rng.range(0.2, 1.3 * big), 0.05, 0.008, 5000, 800, rng.range(0.05, 0.2), rng, rng.range(-0.6, 0.6));
        // Comes last so that the falling debris echoes too.
        echo(s, 0.37, 0.3);
        break;
    }
    case Blast::Smoke:
        burst(s, 0, 0.15, 0.04, 900, 100, 0.6, rng);
        burst(s, 0.05, 1.6, 0.7, 7000, 2000, 0.25, rng);
        break;
    case Blast::Gas:
        burst(s, 0, 0.12, 0.03, 700, 100, 0.5, rng);
        burst(s, 0.04, 2.2, 1.2, 9000, 3000, 0.3, rng);
        break;
    case Blast::ArmourHit:
        burst(s, 0, 0.03, 0.006, 8000, 1000, 0.9, rng);
        clank(s, 0.0, 0.6, rng);
        burst(s, 0.01, 0.6, 0.12, 1500, 100, 0.4, rng);
        break;
    }
}

void motionSound(Sound& s, Motion kind, Rng& rng)
{
    // The length as actually allocated, from the sample count, so the fades below reach zero at
    // the true end.
    const double len = s.t(s.size());
    // A sawtooth with noise through a low-pass at five times its pitch. `rough` sets both the
    // pitch jitter and the noise share, and `clanks` is the mean gap in seconds between track
    // clanks, with 0 for none.
    auto engine = [&](double freq, double rough, double gain, double clanks) {
        OnePole lp(freq * 5, s.rate);
        double phase = 0;
        double nextClank = 0.1;
        for (size_t i = 0; i < s.size(); ++i)
        {
            const double t = s.t(i);
            // A slow drift of 5 % plus jitter per sample: rough 0.5 allows up to 1 % either way.
            const double f = freq * (1 + 0.05 * std::sin(2 * kPi * 0.7 * t) + rough * 0.02 * noise(rng));
            phase += f / s.rate;
            const double saw = 2 * (phase - std::floor(phase)) - 1;
            const double env = std::min(1.0, t * 3) * std::min(1.0, (len - t) * 3);
            s.add(i, lp.low(saw + rough * 0.5 * noise(rng)) * env * gain);
            // A clank is mixed into the samples ahead while the engine goes on adding to them. It
            // takes the current envelope, so clanks fade in and out with the engine.
            if (clanks > 0 && t >= nextClank)
            {
                clank(s, t, 0.08 * env, rng);
                nextClank = t + clanks * rng.range(0.8, 1.2);
            }
        }
    };
    // `rate` here is steps per second, not samples: 3.2 gives a mean gap of 0.31 s, varied by 10 %
    // each way. Loudness and side vary as well, so no two steps are alike.
    auto steps = [&](double rate, double bright, double gain) {
        for (double t = 0.05; t < len - 0.1; t += 1.0 / rate * rng.range(0.9, 1.1))
            burst(s, t, 0.12, 0.03, bright, 150, gain * rng.range(0.7, 1.0), rng, rng.range(-0.3, 0.3));
    };
    switch (kind)
    {
    case Motion::Foot:
        // Two walkers at slightly different paces drift in and out of step, which sounds like a
        // group.
        steps(3.2, 2500, 0.5);
        steps(2.9, 2200, 0.35);
        break;
    case Motion::Truck:
        engine(62, 0.3, 0.55, 0);
        break;
    case Motion::Car:
        engine(85, 0.2, 0.45, 0);
        break;
    case Motion::Tracked:
        engine(48, 0.5, 0.6, 0.14);
        break;
    case Motion::LightTank:
        engine(44, 0.6, 0.65, 0.11);
        break;
    case Motion::HeavyTank:
        engine(32, 0.8, 0.75, 0.09);
        break;
    case Motion::Boat:
        engine(28, 0.4, 0.5, 0);
        // Wash of water under the engine. Its decay equals its length, so it is still at about 37
        // % at the end.
        burst(s, 0, len, len, 1200, 300, 0.12, rng);
        break;
    case Motion::Rotor:
        for (size_t i = 0; i < s.size(); ++i)
        {
            const double t = s.t(i);
            const double chop = std::pow(0.5 + 0.5 * std::sin(2 * kPi * 13 * t), 4);
            s.add(i, noise(rng) * chop * 0.5 + std::sin(2 * kPi * 1650 * t) * 0.04);
        }
        {
            OnePole lp(1800, s.rate);
            for (double& v : s.l)
                v = lp.low(v);
        }
        break;
    case Motion::Propeller:
        engine(96, 0.2, 0.5, 0);
        break;
    case Motion::Glider:
    case Motion::Skis:
    case Motion::Sled:
    {
        OnePole lp(kind == Motion::Glider ? 600 : 2500, s.rate);
        for (size_t i = 0; i < s.size(); ++i)
        {
            const double t = s.t(i);
            // A glider has steady wind; skis and sleds get a squared sine that swells 1.6 times a
            // second and drops to silence in between.
            const double swish = kind == Motion::Glider ? 1.0 : std::pow(std::fabs(std::sin(kPi * 1.6 * t)), 2);
            s.add(i, lp.low(noise(rng)) * swish * std::min(1.0, t * 2) * std::min(1.0, (len - t) * 2) * 1.5);
        }
        break;
    }
    case Motion::Horse:
        // Each stride of 0.42 s has four hoofbeats at uneven offsets, which makes the gait.
        for (double t = 0.05; t < len - 0.15; t += 0.42)
            for (double d : {0.0, 0.08, 0.19, 0.27})
                burst(s, t + d, 0.1, 0.02, 1800, 200, 0.55, rng);
        break;
    case Motion::Wading:
        for (double t = 0.05; t < len - 0.2; t += 0.34 * rng.range(0.9, 1.1))
            burst(s, t, 0.3, 0.09, 3500, 300, 0.45, rng, rng.range(-0.3, 0.3));
        break;
    case Motion::Tunnel:
        steps(2.8, 1200, 0.5);
        // A delay this short, with strong feedback, blurs the steps as close walls do.
        echo(s, 0.06, 0.45);
        break;
    }
}

// --------------------------------------------------------------------------------------------
// From the data to the families.

std::string lower(std::string s)
{
    // The cast matters: std::tolower is undefined for negative values, which a plain char may hold
    // for letters outside ASCII.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// True if any of the words occurs, even inside a longer one, so `mg` is found in `smg`. Words must
// be given in lower case, because the callers pass lowered names.
bool has(const std::string& text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (text.find(w) != std::string::npos)
            return true;
    return false;
}

// The first match wins, so the order of tests is part of the rule. A submachine gun must be caught
// before `machine`, any kind of mg before the general `mg`, and all of them before `gun`. Names
// come first, then the indirect flag, then a rifle as the default.
Shot shotOf(const LoadRecord& l)
{
    const std::string n = lower(l.name);
    if (has(n, {"flame"}))
        return Shot::Flame;
    if (has(n, {"star", "flare"}) || (l.flags & loadflag::Illumination))
        return Shot::Flare;
    if (has(n, {"rocket"}))
        return Shot::Rocket;
    if (has(n, {"mortar"}))
        return Shot::Mortar;
    if (has(n, {"howitzer"}))
        return Shot::BigGun;
    if (has(n, {"pistol"}))
        return Shot::Pistol;
    if (has(n, {"smg", "submachine"}))
        return Shot::Smg;
    if (has(n, {"medium mg", "heavy mg", "vehicle mg", "hmg"}))
        return Shot::HeavyMg;
    if (has(n, {"mg", "burst", "machine"}))
        return Shot::LightMg;
    // Size decides between the cannons: penetration of 50 or lethality of 90 is enough by itself
    // for the heavy one.
    if (has(n, {"gun", "cannon"}))
        return l.penetration >= 50 || l.lethality >= 90 ? Shot::HeavyCannon : Shot::Cannon;
    if (l.flags & loadflag::Indirect)
        return Shot::BigGun;
    return Shot::Rifle;
}

// Smoke and chemical flags outrank anything in the name or the lethality, so a heavy smoke shell
// still sounds like smoke.
Blast blastOf(const LoadRecord& l)
{
    const std::string n = lower(l.name);
    if (l.flags & loadflag::Smoke)
        return Blast::Smoke;
    if (l.flags & loadflag::Chemical)
        return Blast::Gas;
    // The space in ` ap` keeps the letters inside a word such as `cap` from matching.
    if (has(n, {" ap", "armour", "armor"}) || (l.flags & 0x8))
        return Blast::ArmourHit;
    // Tested before the small class, so a satchel charge is big whatever its lethality. By number
    // alone, 39 is small, 40 to 149 high explosive, and 150 or more big.
    if (l.lethality >= 150 || has(n, {"howitzer", "satchel", "demolition", "heavy"}))
        return Blast::Big;
    if (l.lethality < 40)
        return Blast::Small;
    return Blast::HighExplosive;
}

// Flags are tested from the most specific down, and the name is read only for vehicles with none
// of them. Tracked vehicles are split by armour: 40 or more is a heavy tank, 20 to 39 a light one,
// less just tracked.
Motion motionOf(const VehicleRecord& v)
{
    using namespace vehicleflag;
    const std::string n = lower(v.name);
    if (v.flags & Helicopter)
        return Motion::Rotor;
    if (v.flags & Aircraft)
        return Motion::Propeller;
    if (v.flags & Glider)
        return Motion::Glider;
    if (v.flags & Naval)
        return Motion::Boat;
    if (v.flags & Horse)
        return Motion::Horse;
    if (v.flags & Sled)
        return Motion::Sled;
    if (v.flags & Tracked)
        return v.armor >= 40 ? Motion::HeavyTank : v.armor >= 20 ? Motion::LightTank : Motion::Tracked;
    if (has(n, {"car", "jeep", "motorcycle"}))
        return Motion::Car;
    return Motion::Truck;
}

// The movement classes the game uses whatever the data says.
const std::map<int, Motion>& fixedMotions()
{
    // Keys are sound class numbers. movementSounds starts from this table, so a vehicle that names
    // one of these classes cannot change its sound.
    static const std::map<int, Motion> m = {{0, Motion::Foot},    {7, Motion::Wading}, {17, Motion::Wading},
                                            {19, Motion::Tunnel}, {22, Motion::Glider}, {24, Motion::Skis}};
    return m;
}

// --------------------------------------------------------------------------------------------
// RIFF WAVE PCM.

std::vector<uint8_t> waveFile(const Sound& s)
{
    // Normalise to a safe peak, then convert.
    double peak = 1e-9;
    // The tiny starting peak keeps silence from causing a division by zero. Both channels are
    // searched, for one-channel sounds too.
    for (size_t i = 0; i < s.size(); ++i)
        peak = std::max({peak, std::fabs(s.l[i]), std::fabs(s.r[i])});
    // The loudest sample always ends at 0.89, so gains passed to the effects set only the balance
    // within a sound; doubling them all changes nothing in the file.
    const double gain = 0.89 / peak;
    // Bytes per sample and per frame over all channels: 16-bit stereo gives 2 and 4.
    const uint32_t bytesPerSample = uint32_t(s.bits / 8), align = bytesPerSample * uint32_t(s.channels);
    const uint32_t dataSize = uint32_t(s.size()) * align;
    std::vector<uint8_t> b;
    // RIFF numbers are little-endian, so the lowest byte goes first on any machine.
    auto put32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b.push_back(uint8_t(v >> (8 * k)));
    };
    auto put16 = [&](uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    // Copies exactly four characters, without the terminating zero.
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    // Counts all that follows this field: WAVE, the format chunk with its header, the data header,
    // the samples and the pad byte. One second of 16-bit mono at 22050 Hz has 44100 data bytes and
    // gives 44136.
    put32(4 + 8 + 16 + 8 + dataSize + (dataSize & 1));
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(uint32_t(s.channels));
    put32(uint32_t(s.rate));
    // Bytes per second, then the frame size; both must agree with the channel and bit fields
    // around them.
    put32(uint32_t(s.rate) * align);
    put16(align);
    put16(uint32_t(s.bits));
    tag("data");
    put32(dataSize);
    // Samples are interleaved, left before right; a one-channel file takes the left one.
    for (size_t i = 0; i < s.size(); ++i)
        for (int c = 0; c < s.channels; ++c)
        {
            const double v = std::clamp((c == 0 ? s.l[i] : s.r[i]) * gain, -1.0, 1.0);
            // WAVE stores 8-bit samples unsigned around 128 but 16-bit ones signed around 0, so
            // silence is 128 in one and 0 in the other.
            if (s.bits == 8)
                b.push_back(uint8_t(std::lround(128 + v * 127)));
            else
                put16(uint32_t(uint16_t(int16_t(std::lround(v * 32767)))));
        }
    // RIFF chunks are padded to an even size. The pad counts in the RIFF size but not in the data
    // size. It occurs for 8-bit mono with an odd number of samples.
    if (dataSize & 1)
        b.push_back(0);
    return b;
}

// Makes the right channel match the left in a one-channel sound. Otherwise the peak search in
// waveFile would still see the old right channel and could scale the sound by it.
void mono(Sound& s)
{
    if (s.channels == 1)
        s.r = s.l;
}

// Every sound begins and ends with a short fade, so that neither its first
// nor its last sample jumps from silence or to it: a click when it starts or
// ends, loudest where it is cut off at full level.
constexpr double kFadeInSeconds = 0.003;
// Longer than the fade at the start, which has to be brief to keep the attack of a shot.
constexpr double kFadeOutSeconds = 0.02;

void fadeEnds(Sound& s)
{
    const size_t n = s.size();
    // `at` turns a distance from the outer edge into a sample index, so one loop serves both ends.
    auto ramp = [&](size_t length, auto at) {
        // Half the sound at most, so the two fades never overlap; with fewer than two samples the
        // loop does not run.
        length = std::min(length, n / 2);
        for (size_t k = 0; k < length; ++k)
        {
            // A raised cosine from 0 at the outermost sample to 1 inside.
            const double g = 0.5 - 0.5 * std::cos(kPi * double(k) / double(length));
            const size_t i = at(k);
            s.l[i] *= g;
            s.r[i] *= g;
        }
    };
    // At 22050 Hz this is 66 samples.
    ramp(size_t(kFadeInSeconds * s.rate), [](size_t k) { return k; });
    ramp(size_t(kFadeOutSeconds * s.rate), [n](size_t k) { return n - 1 - k; });
}

// The single way out for wave files: fade, fold to one channel if needed, encode, store under
// Media. It changes the sound in place, so a sound should be complete before it comes here and not
// be mixed further afterwards.
void write(Context& c, const std::string& name, Sound& s)
{
    fadeEnds(s);
    if (s.channels == 1)
    {
        // Averaging makes panned layers quieter: at pan 0.5 the channels hold 0.5 and 1, which
        // gives 0.75 instead of 1.
        for (size_t i = 0; i < s.size(); ++i)
            s.l[i] = (s.l[i] + s.r[i]) * 0.5;
        mono(s);
    }
    c.sink.addBytes("Media/" + name, waveFile(s));
}

// --------------------------------------------------------------------------------------------

void weaponSounds(Context& c)
{
    // Maps each class number to a kind. Several loads may share a class, and the first one in the
    // data decides its sound; numbers outside 0 to 99 are passed over.
    std::map<int, Shot> shots;
    std::map<int, Blast> blasts;
    for (const LoadRecord& l : c.data.loads)
    {
        if (l.weaponSound >= 0 && l.weaponSound < 100 && !shots.count(l.weaponSound))
            shots[l.weaponSound] = shotOf(l);
        if (l.explosionSound >= 0 && l.explosionSound < 100 && !blasts.count(l.explosionSound))
            blasts[l.explosionSound] = blastOf(l);
    }
    if (shots.empty() && blasts.empty())
    {
        // Without data: a class of each kind.
        const Shot s[] = {Shot::Rifle, Shot::LightMg, Shot::HeavyMg, Shot::Mortar, Shot::Cannon, Shot::HeavyCannon,
                          Shot::BigGun, Shot::Rocket, Shot::Smg, Shot::Flare};
        const Blast b[] = {Blast::HighExplosive, Blast::Smoke, Blast::ArmourHit, Blast::Big, Blast::Small, Blast::Gas};
        for (int i = 0; i < 10; ++i)
            shots[i] = s[i];
        for (int i = 0; i < 6; ++i)
            blasts[i] = b[i];
    }
    // Flame mines fire the weapon sound of class 30.
    if (!shots.count(30))
        shots[30] = Shot::Flame;
    // Two variants per class, the same recipe with different random draws.
    for (const auto& [cls, kind] : shots)
        for (int v = 0; v < 2; ++v)
        {
            // Seeded from class and variant, not from the clock, so a class keeps its sound when
            // others are added. Class 3, variant 1 gets 3 * 31 + 1 + 1 = 95.
            Rng rng(uint64_t(cls) * 31 + uint64_t(v) + 1);
            // Machine guns need the longer time for the whole burst and its tail.
            const double len = kind == Shot::Flame ? 1.4 : (kind == Shot::LightMg || kind == Shot::HeavyMg) ? 1.6 : 1.3;
            Sound s(len, 22050, 1, 16);
            shotSound(s, kind, rng);
            write(c, std::to_string(cls) + "Weapon" + std::to_string(v) + ".wav", s);
        }
    for (const auto& [cls, kind] : blasts)
        for (int v = 0; v < 2; ++v)
        {
            Rng rng(uint64_t(cls) * 37 + uint64_t(v) + 101);
            // Variant 0 is mono and variant 1 stereo, so the spread of the debris is heard only in
            // the second.
            Sound s(kind == Blast::Big ? 3.0 : 2.2, 22050, v == 0 ? 1 : 2, 16);
            blastSound(s, kind, rng);
            write(c, std::to_string(cls) + "Explosion" + std::to_string(v) + ".wav", s);
        }
}

void movementSounds(Context& c)
{
    // A copy of the fixed table, to which the first vehicle of each further class adds its kind.
    std::map<int, Motion> motions = fixedMotions();
    for (const VehicleRecord& v : c.data.vehicles)
        if (v.soundClass >= 0 && v.soundClass < 75 && !fixedMotions().count(v.soundClass) && !motions.count(v.soundClass))
            motions[v.soundClass] = motionOf(v);
    if (c.data.vehicles.empty())
    {
        const Motion m[] = {Motion::Truck, Motion::Tracked, Motion::Car, Motion::LightTank, Motion::HeavyTank, Motion::Horse};
        for (int i = 0; i < 6; ++i)
            motions.emplace(i + 1, m[i]);
        motions.emplace(8, Motion::Boat);
        motions.emplace(9, Motion::Rotor);
        motions.emplace(10, Motion::Propeller);
    }
    for (const auto& [cls, kind] : motions)
        for (int v = 0; v < 2; ++v)
        {
            Rng rng(uint64_t(cls) * 41 + uint64_t(v) + 201);
            // Movement sounds use half the sample rate and 8 bits, a quarter of the data of a
            // 16-bit mono shot of the same length.
            Sound s(2.6, 11025, 1, 8);
            motionSound(s, kind, rng);
            write(c, std::to_string(cls) + "Movement" + std::to_string(v) + ".wav", s);
        }
}

// Renders the sounds that do not depend on the loads or vehicles. Each group has its own seed, so
// changing one group leaves the random draws of the others untouched.
void effectSounds(Context& c)
{
    for (int v = 0; v < 2; ++v)
    {
        // Assault: shouts, shots and blows.
        Rng rng(uint64_t(v) + 301);
        Sound s(2.6, 22050, 2, 16);
        for (int k = 0; k < 7; ++k)
            shout(s, rng.range(0, 1.8), rng.range(0.3, 0.6), rng.range(110, 190), rng.range(600, 800), rng.range(1100, 1400),
                  0.5, rng, rng.range(-0.7, 0.7));
        for (int k = 0; k < 9; ++k)
            burst(s, rng.range(0, 2.2), 0.3, 0.05, 2200, 200, 0.6, rng, rng.range(-0.8, 0.8));
        for (int k = 0; k < 4; ++k)
            clank(s, rng.range(0.2, 2.2), 0.25, rng, rng.range(-0.5, 0.5));
        write(c, "Assault" + std::to_string(v) + ".wav", s);
    }
    for (int v = 0; v < 2; ++v)
    {
        // The charge: a crowd's rising cry.
        Rng rng(uint64_t(v) + 311);
        Sound s(2.4, 22050, 2, 16);
        for (int k = 0; k < 12; ++k)
            shout(s, rng.range(0, 0.4), rng.range(1.4, 1.9), rng.range(130, 230), rng.range(650, 850), rng.range(1000, 1300), 0.35,
                  rng, rng.range(-0.9, 0.9));
        write(c, c.options.chargeWord + std::to_string(v) + ".wav", s);
    }
    for (int v = 0; v < 2; ++v)
    {
        // The mine and the impact share this generator in turn, so a draw added to the mine also
        // alters the impact; the whistle uses no random numbers.
        Rng rng(uint64_t(v) + 321);
        Sound mine(2.4, 22050, 1, 16);
        burst(mine, 0, 0.05, 0.01, 4000, 300, 0.8, rng);
        sweep(mine, 0, 0.7, 60, 26, 0.3, 1.0);
        burst(mine, 0, 2.0, 0.4, 350, 25, 1.0, rng);
        for (int k = 0; k < 20; ++k)
            burst(mine, rng.range(0.15, 1.2), 0.05, 0.01, 3000, 600, rng.range(0.05, 0.2), rng);
        write(c, "Mine" + std::to_string(v) + ".wav", mine);
        Sound impact(1.4, 22050, 1, 16);
        burst(impact, 0, 0.03, 0.006, 6000, 800, 0.9, rng);
        sweep(impact, 0, 0.4, 110, 40, 0.12, 0.9);
        burst(impact, 0, 1.2, 0.2, 800, 40, 0.7, rng);
        write(c, "Impact" + std::to_string(v) + ".wav", impact);
        Sound incoming(1.6, 22050, 1, 16);
        // A falling whistle.
        double phase = 0;
        for (size_t i = 0; i < incoming.size(); ++i)
        {
            const double t = incoming.t(i), k = t / 1.6;
            // The pitch falls to 38 % over the sound, from 1900 to 722 Hz in variant 0, with a
            // slight 9 Hz waver.
            phase += 2 * kPi * (v ? 1700 : 1900) * std::pow(0.38, k) * (1 + 0.01 * std::sin(2 * kPi * 9 * t)) / incoming.rate;
            // Grows from 30 % to full level as it comes nearer.
            incoming.add(i, std::sin(phase) * std::min(1.0, k * 3) * (0.3 + 0.7 * k) * 0.5);
        }
        write(c, "Incoming" + std::to_string(v) + ".wav", incoming);
    }
    {
        Rng rng(331);
        Sound mine(2.4, 22050, 1, 8);
        burst(mine, 0, 0.05, 0.01, 4000, 300, 0.8, rng);
        sweep(mine, 0, 0.7, 55, 24, 0.3, 1.0);
        burst(mine, 0, 2.0, 0.45, 300, 25, 1.0, rng);
        write(c, "Mine.wav", mine);
        Sound hit(1.0, 22050, 1, 8);
        burst(hit, 0, 0.03, 0.006, 8000, 1000, 1.0, rng);
        clank(hit, 0, 0.8, rng);
        clank(hit, 0.01, 0.5, rng);
        write(c, "Hit.wav", hit);
        Sound crash(3.2, 22050, 2, 16);
        sweep(crash, 0, 1.2, 900, 200, 0, 0.3);
        // Brings its own echo, which also catches the falling whine already in the sound; the
        // clanks added after it stay dry.
        blastSound(crash, Blast::Big, rng);
        for (int k = 0; k < 12; ++k)
            clank(crash, rng.range(0.3, 2.4), 0.2, rng, rng.range(-0.8, 0.8));
        write(c, "Crash.wav", crash);
        Sound air(4.0, 22050, 1, 16);
        // A helper sound that is never written: the flypast below reads it at a changing speed.
        Sound drone(4.0, 22050, 1, 16);
        motionSound(drone, Motion::Propeller, rng);
        for (size_t i = 0; i < air.size(); ++i)
        {
            // A flypast: louder, then falling in pitch as it goes.
            const double t = air.t(i), k = t / 4.0;
            // The factor scales the position, not the step, so the pitch falls further than it
            // suggests: the factor goes from 1.1 to 0.9, but the reading speed from 1.1 to 0.7.
            const double shift = 1.0 + 0.2 * (0.5 - k);
            const size_t j = std::min(drone.size() - 1, size_t(double(i) * shift));
            // A bell curve that peaks at 45 % of the time, 1.8 s in, and is down to about 5 % at
            // the end.
            air.add(i, drone.l[j] * std::exp(-std::pow((k - 0.45) * 3.2, 2)));
        }
        write(c, "Airborne.wav", air);
    }
    {
        // The introduction's chord and drum.
        Sound s(2.2, 22050, 2, 16);
        Rng rng(341);
        for (const auto& [f, pan] : {std::pair{130.8, -0.4}, std::pair{196.0, 0.0}, std::pair{261.6, 0.4}, std::pair{329.6, 0.2}})
            horn(s, 0.15, 1.9, f, 0.3, pan);
        sweep(s, 0, 1.2, 70, 55, 0.35, 0.8);
        burst(s, 0, 0.8, 0.15, 400, 40, 0.4, rng);
        write(c, "cover.wav", s);
    }
    {
        // Victory fanfares and the draw.
        const double notes[3][6] = {{261.6, 329.6, 392.0, 523.3, 392.0, 523.3},
                                    {293.7, 370.0, 440.0, 587.3, 440.0, 587.3},
                                    {261.6, 293.7, 261.6, 246.9, 261.6, 0}};
        const char* names[3] = {"avictory.wav", "xvictory.wav", "nvictory.wav"};
        for (int k = 0; k < 3; ++k)
        {
            Sound s(3.2, 22050, 2, 16);
            double at = 0.1;
            // A zero ends the tune early, so the third one has five notes.
            for (int n = 0; n < 6 && notes[k][n] > 0; ++n)
            {
                // The last note is held, which is index 5 in the first two tunes and index 4 in
                // the third.
                const double len = n == 5 || (k == 2 && n == 4) ? 1.2 : 0.32;
                horn(s, at, len, notes[k][n], 0.5, n % 2 ? 0.3 : -0.3);
                horn(s, at, len, notes[k][n] / 2, 0.25, 0);
                // Moving on by 92 % of the note lets the next one start in its release, so the
                // tune has no gaps. The longest tune ends near 2.8 s, inside the 3.2 s allotted.
                at += len * 0.92;
            }
            Rng rng(uint64_t(k) + 351);
            for (double t = 0.1; t < 0.6; t += 0.06)
                burst(s, t, 0.1, 0.03, 1200, 100, k == 2 ? 0.35 : 0.2, rng);
            write(c, names[k], s);
        }
    }
}

void rallySounds(Context& c)
{
    // A short bugle call per nationality, its own tune from the notes a bugle can play.
    static const double bugle[5] = {261.6, 392.0, 523.3, 659.3, 784.0};
    // Each number indexes the list of nationality words, so it must be valid there.
    for (int n : c.options.nations)
    {
        const std::string& word = nationalityWords()[size_t(n)];
        for (int v = 0; v < 2; ++v)
        {
            // Seeded by the word rather than the position, so a nation keeps its calls whichever
            // others are chosen.
            Rng rng(word, uint64_t(v) + 7);
            Sound s(1.8, 16000, 1, 16);
            double at = 0.05;
            for (int k = 0; k < 5; ++k)
            {
                // Four short notes and a held one. The longest case is 0.05 + 4 * 0.3 + 0.55 = 1.8
                // s, exactly the length of the sound, so longer notes would need a longer sound.
                const double len = k == 4 ? 0.55 : rng.chance(0.5) ? 0.16 : 0.3;
                horn(s, at, len, bugle[1 + rng.below(4)], 0.6);
                at += len;
            }
            write(c, word + "/Rally" + std::to_string(v) + ".wav", s);
        }
    }
}

void backgroundSounds(Context& c)
{
    // The general background, then sets 0-3: countryside, distant battle, night, rain.
    auto ambience = [&](const std::string& name, int set, int v) {
        // Set -1 is the general background; adding 10 keeps the number positive before it becomes
        // unsigned.
        Rng rng(uint64_t(set + 10) * 53 + uint64_t(v));
        Sound s(14.0, 11025, 2, 8);
        // Each side has its own filter and noise, so the wind sounds wide rather than centred.
        OnePole windL(300, s.rate), windR(300, s.rate);
        for (size_t i = 0; i < s.size(); ++i)
        {
            const double t = s.t(i);
            // Two slow waves add up to a level between 0 and 1, and v shifts the first so that the
            // variants gust at different times.
            const double gust = 0.5 + 0.35 * std::sin(2 * kPi * 0.11 * t + v) + 0.15 * std::sin(2 * kPi * 0.37 * t);
            // Wind swells and dies over 1.25 s at both ends. The other layers do not use this
            // fade.
            const double fade = std::min(1.0, t * 0.8) * std::min(1.0, (14.0 - t) * 0.8);
            s.l[i] += windL.low(noise(rng)) * gust * fade * 0.9;
            s.r[i] += windR.low(noise(rng)) * gust * fade * 0.9;
        }
        // The general background borrows from sets 0 and 1, with fewer birds and guns than either.
        if (set == 0 || set == -1)
            for (int k = 0; k < (set == 0 ? 14 : 5); ++k)
            {
                // Birds: quick chirps.
                const double at = rng.range(0.5, 13), f = rng.range(2500, 4200), pan = rng.range(-0.8, 0.8);
                // Three chirps 90 ms apart, each a swell. The highest reaches 4200 * 1.3 = 5460
                // Hz, just under half the sample rate of 11025, above which it would fold back to
                // a wrong pitch.
                for (int j = 0; j < 3; ++j)
                    sweep(s, at + j * 0.09, 0.07, f, f * 1.3, 0, 0.06, pan);
            }
        if (set == 1 || set == -1)
            for (int k = 0; k < (set == 1 ? 7 : 2); ++k)
            {
                // Far away guns: low rumbles.
                const double at = rng.range(0.5, 12.5);
                burst(s, at, 1.6, 0.5, 160, 20, 0.6, rng, rng.range(-0.6, 0.6));
            }
        if (set == 1)
            for (int k = 0; k < 3; ++k)
            {
                const double at = rng.range(1, 12);
                // Six faint shots a tenth of a second apart, like a distant machine gun, all on
                // the right.
                for (int j = 0; j < 6; ++j)
                    burst(s, at + j * 0.1, 0.1, 0.03, 900, 200, 0.08, rng, 0.5);
            }
        // Groups of four pulses, 18 ms long and 25 ms apart, at one constant pitch.
        if (set == 2)
            for (double t = 0.2; t < 13.8; t += rng.range(0.25, 0.6))
            {
                // Crickets.
                for (int j = 0; j < 4; ++j)
                    sweep(s, t + j * 0.025, 0.018, 4300, 4300, 0, 0.05, rng.range(-0.5, 0.5));
            }
        if (set == 3)
        {
            // Rain: a steady hiss and drops.
            OnePole lp(5000, s.rate), hp(800, s.rate);
            for (size_t i = 0; i < s.size(); ++i)
            {
                // Keeps roughly 800 to 5000 Hz. Both sides get the same hiss, so the rain seems to
                // come from the middle while the drops are spread around.
                const double hiss = hp.high(lp.low(noise(rng))) * 0.5;
                s.l[i] += hiss;
                s.r[i] += hiss * 0.9;
            }
            for (int k = 0; k < 120; ++k)
                burst(s, rng.range(0, 13.8), 0.04, 0.008, 3000, 900, rng.range(0.05, 0.15), rng, rng.range(-1, 1));
        }
        write(c, name, s);
    };
    for (int v = 0; v < 2; ++v)
        ambience("Background" + std::to_string(v) + ".wav", -1, v);
    for (int set = 0; set < 4; ++set)
        for (int v = 0; v < 2; ++v)
            ambience(std::to_string(set) + "Background" + std::to_string(v) + ".wav", set, v);
    // Set 3 (rain) runs on through combat; the others pause after a combat sound.
    std::string lines;
    // One line per set number, from 0; the fourth line is the rain set.
    for (int k = 0; k < 20; ++k)
        lines += k == 3 ? "+ rain\n" : "-\n";
    // Goes straight to the sink, so it lands beside the Media directory and not in it.
    c.sink.addText("sounds.dat", lines);
}

} // namespace

// Registers the functions without running them; each renders its sounds when it is called with a
// context, and none needs another to have run first.
void addSounds(std::vector<Entry>& entries)
{
    entries.push_back({"sounds/weapons", weaponSounds});
    entries.push_back({"sounds/movement", movementSounds});
    entries.push_back({"sounds/effects", effectSounds});
    entries.push_back({"sounds/rally", rallySounds});
    entries.push_back({"sounds/backgrounds", backgroundSounds});
}

} // namespace artgen
