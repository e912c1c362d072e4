// Draws the finder's start-up photograph: a weathered wooden post standing in rough
// water under a stormy sky, with a few gulls. Everything is computed from fixed numbers
// (no randomness from outside), so a run gives the same picture every time.
//
//   make_photo <output.jpg>
//
// The picture is 461 x 375 pixels, written as a progressive JPEG. The sea is a height
// field found by ray marching from a camera just above the water; the post is a vertical
// cylinder in the same scene, so waves in front of it hide its foot. Each pixel is the
// mean of a 3 x 3 grid of rays.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int Width = 461;
constexpr int Height = 375;
constexpr int Samples = 3;
constexpr std::uint32_t Seed = 20240611;

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Normalize(Vec3 a) { return a * (1.0 / std::sqrt(Dot(a, a))); }
Vec3 Mix(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }
Vec3 Reflect(Vec3 d, Vec3 n) { return d - n * (2.0 * Dot(d, n)); }
Vec3 Grey(double v) { return {v, v, v}; }

double Mix(double a, double b, double t) { return a + (b - a) * t; }
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double SmoothStep(double edge0, double edge1, double v)
{
    double t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Value noise on the integer lattice, in [-1, 1].
double Lattice(int ix, int iy, std::uint32_t salt)
{
    std::uint32_t h = static_cast<std::uint32_t>(ix) * 374761393u + static_cast<std::uint32_t>(iy) * 668265263u +
                      (Seed ^ salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return h / 4294967295.0 * 2.0 - 1.0;
}

double Noise(double x, double y, std::uint32_t salt = 0)
{
    double fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    double tx = x - fx, ty = y - fy;
    double ux = tx * tx * (3 - 2 * tx), uy = ty * ty * (3 - 2 * ty);
    double a = Lattice(ix, iy, salt), b = Lattice(ix + 1, iy, salt);
    double c = Lattice(ix, iy + 1, salt), d = Lattice(ix + 1, iy + 1, salt);
    return Mix(Mix(a, b, ux), Mix(c, d, ux), uy);
}

// Fractal noise: octaves of halving size, about [-1, 1].
double Fbm(double x, double y, int octaves, std::uint32_t salt)
{
    double sum = 0, amplitude = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Noise(x, y, salt + i);
        norm += amplitude;
        double rx = 1.6 * x + 1.2 * y, ry = -1.2 * x + 1.6 * y; // turn each octave so no lattice shows
        x = rx + 5.3;
        y = ry + 1.7;
        amplitude *= 0.5;
    }
    return sum / norm;
}

// ---- Scene ---------------------------------------------------------------------------

// Camera at the origin, three units above the water, looking along +z; the horizon row
// is set by shifting the image centre, so the post's verticals stay vertical.
constexpr Vec3 Camera{0.0, 3.0, 0.0};
constexpr double Focal = 400.0;    // pixels
constexpr double HorizonRow = 140.0;
constexpr double CentreColumn = Width / 2.0;

// The post: a cylinder standing on the sea floor, its top above the camera.
constexpr double PostX = 1.05, PostZ = 10.0, PostRadius = 0.46, PostTop = 5.3;
constexpr double WetLine = 1.9; // below this the wood is soaked

const Vec3 LightDir = Normalize({-0.75, 0.55, -0.4});

// Choppy ocean waves: sharpened sines bent by noise, several octaves turned against each other.
double SeaOctave(double u, double v, double choppy)
{
    double n = Noise(u, v, 11);
    u += n;
    v += n;
    double wx = 1 - std::fabs(std::sin(u)), wy = 1 - std::fabs(std::sin(v));
    double sx = std::fabs(std::cos(u)), sy = std::fabs(std::cos(v));
    wx = Mix(wx, sx, wx);
    wy = Mix(wy, sy, wy);
    return std::pow(1 - std::pow(wx * wy, 0.65), choppy);
}

constexpr double SeaLevel = 0.75;

// Height of the water above (x, z) relative to the mean level.
double SeaHeight(double x, double z, int octaves)
{
    double freq = 0.17, amplitude = SeaLevel, choppy = 4.5;
    double u = 0.86 * x + 0.5 * z, v = -0.5 * x + 0.86 * z; // waves come in at an angle
    u *= 0.75;
    double h = 0;
    for (int i = 0; i < octaves; ++i) {
        double d = SeaOctave(u * freq + 3.1, v * freq + 1.7, choppy) + SeaOctave(u * freq - 2.3, v * freq - 4.1, choppy);
        h += d * amplitude;
        double ru = 1.6 * u + 1.2 * v, rv = -1.2 * u + 1.6 * v;
        u = ru;
        v = rv;
        freq *= 1.9;
        amplitude *= 0.22;
        choppy = Mix(choppy, 1.0, 0.2);
    }
    return h - SeaLevel;
}

double AboveSea(Vec3 p, int octaves) { return p.y - SeaHeight(p.x, p.z, octaves); }

// Where the ray first meets the water, by false position between the camera and far away.
// Returns false for rays that stay above the waves.
bool TraceSea(Vec3 origin, Vec3 dir, Vec3 &hit, double &distance)
{
    double tNear = 0, tFar = 1000;
    double hFar = AboveSea(origin + dir * tFar, 3);
    if (hFar > 0)
        return false;
    double hNear = AboveSea(origin, 3);
    for (int i = 0; i < 10; ++i) {
        double t = Mix(tNear, tFar, hNear / (hNear - hFar));
        double h = AboveSea(origin + dir * t, 3);
        if (h < 0) {
            tFar = t;
            hFar = h;
        } else {
            tNear = t;
            hNear = h;
        }
        distance = t;
    }
    hit = origin + dir * distance;
    return true;
}

Vec3 SeaNormal(Vec3 p, double eps)
{
    double h = SeaHeight(p.x, p.z, 5);
    return Normalize({h - SeaHeight(p.x + eps, p.z, 5), eps, h - SeaHeight(p.x, p.z + eps, 5)});
}

// Nearest hit of the ray on the post's side, at a height within the post.
bool TracePost(Vec3 origin, Vec3 dir, double &distance, Vec3 &hit)
{
    double ox = origin.x - PostX, oz = origin.z - PostZ;
    double a = dir.x * dir.x + dir.z * dir.z;
    double b = 2 * (ox * dir.x + oz * dir.z);
    double c = ox * ox + oz * oz - PostRadius * PostRadius;
    double disc = b * b - 4 * a * c;
    if (a < 1e-12 || disc < 0)
        return false;
    double t = (-b - std::sqrt(disc)) / (2 * a);
    if (t <= 1e-6)
        return false;
    Vec3 p = origin + dir * t;
    // The top was sawn off long ago and has worn unevenly.
    double angle = std::atan2(p.z - PostZ, p.x - PostX);
    double top = PostTop - 0.12 * (0.5 + 0.5 * std::sin(angle * 2 + 0.7)) - 0.05 * Noise(angle * 3, 0.5, 41);
    if (p.y > top || p.y < -3)
        return false;
    distance = t;
    hit = p;
    return true;
}

// ---- Sky -----------------------------------------------------------------------------

const Vec3 HorizonColour{0.70, 0.73, 0.74};
const Vec3 ZenithColour{0.30, 0.36, 0.44};
const Vec3 SunGlowDir = Normalize({-0.55, 0.32, 1.0});

// A low, broken storm sky: grey cloud masses with a brighter break near the hidden sun.
Vec3 Sky(Vec3 dir)
{
    double up = std::max(dir.y, 0.0);
    Vec3 colour = Mix(HorizonColour, ZenithColour, std::pow(up, 0.55));
    double glow = std::pow(std::max(Dot(dir, SunGlowDir), 0.0), 6.0);
    colour = colour + Vec3{0.30, 0.28, 0.22} * glow;

    // Clouds lie on a plane high above; seen near the horizon they thin out into haze.
    double cu = dir.x / (up + 0.06), cv = dir.z / (up + 0.06);
    double body = Fbm(cu * 0.9 + 2.0, cv * 0.35, 6, 21);
    double cover = SmoothStep(-0.15, 0.35, body);
    double lit = SmoothStep(0.0, 0.5, Fbm(cu * 0.9 + 2.08, cv * 0.35 + 0.06, 5, 21) - body + 0.25);
    Vec3 dark = Mix(Vec3{0.36, 0.38, 0.42}, Vec3{0.22, 0.24, 0.28}, SmoothStep(0.2, 0.7, body));
    Vec3 cloud = Mix(dark, Vec3{0.78, 0.78, 0.76} + Vec3{0.2, 0.18, 0.12} * glow, lit * 0.55);
    double haze = SmoothStep(0.0, 0.22, up);
    return Mix(colour, cloud, cover * haze * 0.85);
}

// ---- Shading -------------------------------------------------------------------------

const Vec3 WoodDry{0.50, 0.43, 0.35};
const Vec3 WoodGrey{0.62, 0.61, 0.58};
const Vec3 WoodWet{0.17, 0.13, 0.09};
const Vec3 Weed{0.14, 0.19, 0.09};
const Vec3 FoamColour{0.90, 0.93, 0.94};

Vec3 PostColour(Vec3 p, Vec3 dir)
{
    Vec3 normal = Normalize({p.x - PostX, 0.0, p.z - PostZ});
    double angle = std::atan2(p.z - PostZ, p.x - PostX);
    double u = angle * PostRadius; // distance around the post
    double v = p.y;

    // Grain runs up the post in fine lines; cracks are long, thin and dark.
    double warp = Fbm(u * 1.5, v * 0.25, 4, 31);
    double grain = 0.5 + 0.5 * std::sin(u * 45.0 + warp * 9.0);
    double fineGrain = 0.5 + 0.5 * std::sin(u * 190.0 + warp * 14.0 + Noise(u * 30.0, v * 2.0, 32) * 2.0);
    double fibre = Fbm(u * 25.0, v * 0.8, 4, 33);
    double crack = 1 - SmoothStep(0.02, 0.1, std::fabs(Fbm(u * 5.0, v * 0.2, 3, 35)));
    crack *= SmoothStep(-0.2, 0.3, Noise(u * 2.0, v * 0.5, 36)); // cracks stop and start

    // Sun and salt have bleached the wood silver in patches.
    Vec3 wood = Mix(WoodDry, WoodGrey, SmoothStep(-0.25, 0.25, Fbm(u * 2.0, v * 0.6, 5, 39)));
    wood = wood * (0.74 + 0.2 * grain + 0.06 * fineGrain + 0.2 * fibre);
    wood = wood * (1 - 0.6 * crack);

    // The lower part is soaked and overgrown; the boundary is ragged where spray reaches.
    double waterHere = SeaHeight(p.x, p.z, 4);
    double wetEdge = WetLine + 0.35 * Fbm(u * 3.0, 0.0, 3, 43);
    double wet = 1 - SmoothStep(wetEdge - 0.6, wetEdge, v);
    double weedAmount = (1 - SmoothStep(-0.2, 0.9, v)) * SmoothStep(-0.2, 0.3, Fbm(u * 7.0, v * 3.0, 3, 45));
    Vec3 soaked = Mix(WoodWet * (0.75 + 0.25 * grain + 0.3 * fibre), Weed, weedAmount * 0.85);
    wood = Mix(wood, soaked, wet);
    // The sawn top has gone dark with rain.
    wood = wood * (1 - 0.35 * SmoothStep(PostTop - 0.5, PostTop - 0.05, v));

    // A soft key light from the left; the shadow side gets only the grey sky.
    double diffuse = std::max(Dot(normal, LightDir), 0.0);
    double sky = 0.5 + 0.5 * Dot(normal, Normalize({-0.2, 0.0, -1.0}));
    Vec3 colour = wood * (0.14 + 1.0 * diffuse + 0.3 * sky);
    // Wet wood shines a little.
    Vec3 half = Normalize(LightDir - dir);
    colour = colour + Grey(0.3 * wet * std::pow(std::max(Dot(normal, half), 0.0), 25.0));

    // The sea breaks against the foot of the post.
    double splash = 1 - SmoothStep(waterHere, waterHere + 0.35 + 0.25 * Noise(u * 5.0, v * 3.0, 47), v);
    splash *= SmoothStep(-0.3, 0.2, Fbm(u * 6.0, v * 6.0, 3, 49));
    return Mix(colour, FoamColour * (0.7 + 0.3 * diffuse), splash);
}

const Vec3 SeaBase{0.04, 0.11, 0.13};
const Vec3 SeaWater{0.42, 0.52, 0.44};

Vec3 SeaColour(Vec3 p, Vec3 dir, double distance)
{
    Vec3 normal = SeaNormal(p, std::max(distance * distance * 0.1 / Width, 0.01));
    double fresnel = std::min(std::pow(Clamp01(1 - Dot(normal, dir * -1.0)), 3.0), 0.6);
    Vec3 reflectedDir = Reflect(dir, normal);
    Vec3 reflected = Sky(reflectedDir);
    double postDistance;
    Vec3 postHit;
    if (TracePost(p, reflectedDir, postDistance, postHit))
        reflected = PostColour(postHit, reflectedDir) * 0.7;
    double diffuse = std::pow(Dot(normal, LightDir) * 0.4 + 0.6, 60.0);
    Vec3 refracted = SeaBase + SeaWater * (diffuse * 0.14);
    Vec3 colour = Mix(refracted, reflected, fresnel);

    // Crests catch light from within the water and break into foam.
    double crestHeight = SeaHeight(p.x, p.z, 5);
    double nearness = std::max(1 - distance * distance * 0.0006, 0.0);
    colour = colour + SeaWater * (std::max(crestHeight + 0.25, 0.0) * 0.22 * nearness);

    double mottle = Fbm(p.x * 1.8, p.z * 1.8, 5, 51);
    double crestFoam = SmoothStep(0.25, 0.75, crestHeight + 0.35 * mottle);
    double streaks = SmoothStep(0.35, 0.65, Fbm(p.x * 0.35 + p.z * 0.2, p.z * 1.3, 5, 53)) *
                     SmoothStep(0.0, 0.4, Fbm(p.x * 4.0, p.z * 4.0, 3, 55));
    double aroundPost = std::hypot(p.x - PostX, p.z - PostZ) - PostRadius;
    double postFoam = (1 - SmoothStep(0.0, 1.3 + 0.6 * mottle, aroundPost)) * SmoothStep(-0.5, 0.3, mottle);
    double foam = Clamp01(crestFoam * 0.95 + streaks * 0.35 + postFoam);
    foam *= SmoothStep(400.0, 60.0, distance); // far off, foam is only a lighter tone
    Vec3 foamShade = FoamColour * (0.7 + 0.3 * Clamp01(Dot(normal, LightDir) + 0.4));
    colour = Mix(colour, foamShade, foam);
    return colour;
}

// Colour seen along one ray from the camera.
Vec3 Trace(Vec3 dir)
{
    Vec3 seaHit;
    double seaDistance = 1e9;
    bool sea = dir.y < 0 && TraceSea(Camera, dir, seaHit, seaDistance);
    double postDistance;
    Vec3 postHit;
    if (TracePost(Camera, dir, postDistance, postHit) && postDistance < seaDistance)
        return PostColour(postHit, dir);
    if (!sea)
        return Sky(dir);
    Vec3 colour = SeaColour(seaHit, dir, seaDistance);
    // Spray and distance blur the sea into the sky at the horizon.
    return Mix(Sky(dir), colour, std::pow(SmoothStep(0.0, -0.03, dir.y), 0.25));
}

// ---- Things drawn on the image ---------------------------------------------------------

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by, double &along)
{
    double dx = bx - ax, dy = by - ay;
    along = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    return std::hypot(px - (ax + along * dx), py - (ay + along * dy));
}

struct Gull {
    double X, Y;  // body, in pixels
    double Span;  // half the wingspan, in pixels
    double Lift;  // how far the wings are raised
    double Shade; // darker when nearer
};

const Gull Gulls[] = {
    {96, 62, 11.0, 1.0, 0.20},
    {132, 44, 7.5, 0.55, 0.28},
    {357, 92, 5.5, 0.85, 0.36},
    {384, 80, 4.0, 0.3, 0.42},
};

// How much of a gull covers this point: wings are bent strokes thinning toward the tips.
double GullCover(const Gull &gull, double x, double y)
{
    double lx = (x - gull.X) / gull.Span, ly = (y - gull.Y) / gull.Span;
    if (std::fabs(lx) > 1.2 || std::fabs(ly) > 1.0)
        return 0;
    double side = std::fabs(lx);
    const double wing[][2] = {{0.0, 0.0}, {0.32, -0.30 * gull.Lift}, {0.55, -0.26 * gull.Lift}, {1.0, 0.06 - 0.1 * gull.Lift}};
    double cover = 0;
    for (int i = 0; i < 3; ++i) {
        double along;
        double d = SegmentDistance(side, ly, wing[i][0], wing[i][1], wing[i + 1][0], wing[i + 1][1], along);
        double reach = (i + along) / 3.0;
        double thickness = Mix(0.11, 0.025, reach) + 0.6 / gull.Span;
        if (d < thickness)
            cover = 1;
    }
    if ((lx * lx) / 0.03 + ((ly - 0.04) * (ly - 0.04)) / 0.008 < 1)
        cover = 1;
    return cover;
}

// Where the post meets the water on screen, and its width there.
constexpr double PostScreenX = CentreColumn + Focal * PostX / PostZ;
constexpr double PostScreenWaterRow = HorizonRow + Focal * Camera.y / PostZ;
constexpr double PostScreenHalfWidth = Focal * PostRadius / PostZ;

// Spray thrown up where a wave breaks on the post: a sheet of white water, mist, and
// droplets flung further out.
double SprayCover(double x, double y)
{
    double dx = (x - PostScreenX) / (PostScreenHalfWidth * 3.0);
    double dy = (PostScreenWaterRow + 2 - y) / (PostScreenHalfWidth * 3.2);
    if (dy < -0.3 || dy > 1.5 || std::fabs(dx) > 1.6)
        return 0;
    double lean = dx + 0.35 * dy; // the wind leans the spray to the left
    double rise = std::max(dy, 0.0);
    double fan = std::exp(-(lean * lean) * 2.5 - rise * rise * 2.2) * SmoothStep(-0.3, 0.05, dy);
    double sheet = SmoothStep(0.3, 0.6, fan + 0.5 * Fbm(x * 0.12, y * 0.12, 4, 65)) *
                   SmoothStep(0.5, 0.2, std::fabs(lean)) * SmoothStep(0.9, 0.3, dy); // low, hugging the post
    double mist = fan * 0.35 * (0.6 + 0.4 * Fbm(x * 0.06, y * 0.06, 4, 63));

    // One droplet at most per 5 x 5 pixel cell, more of them where the fan is dense.
    constexpr double Cell = 5.0;
    double droplet = 0;
    int cx = static_cast<int>(std::floor(x / Cell)), cy = static_cast<int>(std::floor(y / Cell));
    for (int j = cy - 1; j <= cy + 1; ++j) {
        for (int i = cx - 1; i <= cx + 1; ++i) {
            double centreX = (i + 0.5 + 0.4 * Lattice(i, j, 81)) * Cell;
            double centreY = (j + 0.5 + 0.4 * Lattice(i, j, 83)) * Cell;
            double radius = 0.55 + 0.35 * Lattice(i, j, 85);
            double chance = 0.5 + 0.5 * Lattice(i, j, 87);
            if (chance < fan * 1.6 && std::hypot(x - centreX, y - centreY) < radius)
                droplet = 1;
        }
    }
    return Clamp01(std::max({droplet * 0.85, mist, sheet * 0.9}));
}

Vec3 Sample(double x, double y)
{
    Vec3 dir = Normalize({x - CentreColumn, HorizonRow - y, Focal});
    Vec3 colour = Trace(dir);
    colour = Mix(colour, FoamColour, SprayCover(x, y));
    for (const Gull &gull : Gulls)
        colour = Mix(colour, Grey(gull.Shade), GullCover(gull, x, y));
    return colour;
}

unsigned char ToByte(double v) { return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0)); }

std::vector<unsigned char> Render()
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(Width) * Height * 3);
    for (int row = 0; row < Height; ++row) {
        for (int column = 0; column < Width; ++column) {
            Vec3 sum;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx)
                    sum = sum + Sample(column + (sx + 0.5) / Samples, row + (sy + 0.5) / Samples);
            Vec3 colour = sum * (1.0 / (Samples * Samples));

            // A touch of darkening toward the corners and fine grain, as in a print.
            double cx = (column - Width / 2.0) / Width, cy = (row - Height / 2.0) / Height;
            colour = colour * (1 - 0.35 * (cx * cx + cy * cy));
            colour = colour + Grey(0.012 * Lattice(column, row, 71));
            // Gentle contrast curve.
            colour = {SmoothStep(-0.05, 1.05, colour.x), SmoothStep(-0.05, 1.05, colour.y), SmoothStep(-0.05, 1.05, colour.z)};

            unsigned char *pixel = &rgb[(static_cast<std::size_t>(row) * Width + column) * 3];
            pixel[0] = ToByte(colour.x);
            pixel[1] = ToByte(colour.y);
            pixel[2] = ToByte(colour.z);
        }
    }
    return rgb;
}

bool WriteProgressiveJpeg(const char *path, const std::vector<unsigned char> &rgb)
{
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = Width;
    info.image_height = Height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char *>(&rgb[static_cast<std::size_t>(info.next_scanline) * Width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_photo <output.jpg>\n");
        return 2;
    }
    if (!WriteProgressiveJpeg(argv[1], Render())) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
