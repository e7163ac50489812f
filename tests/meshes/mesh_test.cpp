// Meshes on the CPU: loading with the texture rules, reloading, 32-bit indices, bounds, collision triangles,
// ray queries and the sphere push-out on the sample cube with known answers, and the processing steps.
#include "client/engine/assets/mesh.h"
#include "client/engine/files/scramble.h"
#include "client/engine/assets/texture_manager.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using plat::math::Vec3;

namespace {

// Loads sample X files into Mesh objects and checks the results without drawing anything. Loading
// fills geometry, materials and one texture per material; with a TextureManager, equal picture
// names share one counted entry, and the tests follow those counts through reloads, failures and
// releases. Bounds and collision triangles are separate steps that must come after loading, and
// the ray and sphere queries rely on the triangles. Sphere push-out takes two passes linked by a
// TriangleQueue. The processing tests then change the geometry itself and check that indices and
// adjacency still agree with it.
const char* kCube = "sample/mesh/cube.x";
const char* kCubePicture = "sample/mesh/cube.png";

void ExpectVec(const Vec3& got, const Vec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Gives each test a fresh cube reaching from -1 to 1 on every axis, ready for queries, and an
// empty queue. Pictures are skipped with shift -1, so no texture manager is needed.
class CubeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(cube.LoadX(kCube, -1, nullptr), 1);
        // Both steps work on the geometry just loaded, and loading again drops the collision
        // triangles, so they have to follow LoadX.
        cube.ComputeBounds();
        cube.BuildCollisionTriangles();
    }
    Mesh cube;
    // Carries the triangles that PushOutSphere could not settle over to PushOutSphereEdges, which
    // empties it.
    TriangleQueue queue;
};

// Writes a small text X file (one triangle per material) into the working folder and returns its name.
std::string WriteMeshFile(const char* name, const std::string& materials, int materialCount, bool scrambled) {
    // All the triangles use the same three vertices, since the callers look only at materials and
    // textures. The face count equals the material count.
    std::string text =
        "xof 0303txt 0032\nMesh {\n3;0.0;0.0;0.0;,1.0;0.0;0.0;,0.0;1.0;0.0;;\n" + std::to_string(materialCount) + ";\n";
    for (int i = 0; i < materialCount; ++i)
        text += std::string("3;0,1,2;") + (i + 1 < materialCount ? "," : ";") + "\n";
    text += "MeshMaterialList {" + std::to_string(materialCount) + ";" + std::to_string(materialCount) + ";";
    // Face i gets material i. Entries are separated by commas and the last one ends with a
    // semicolon, as the text format requires.
    for (int i = 0; i < materialCount; ++i)
        text += std::to_string(i) + (i + 1 < materialCount ? "," : ";");
    text += materials + "}\n}\n";
    if (scrambled)
        ScrambleBytes(reinterpret_cast<uint8_t*>(text.data()), text.size(), kDataFileKey);
    const std::string path = std::string("test_meshes_") + name;
    // Binary mode keeps the bytes exactly as built; newline translation would corrupt a scrambled
    // file.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    // The caller has to remove the file when it is done with it.
    return path;
}

std::string MaterialText(const std::string& picture) {
    // The first four numbers are the diffuse colour, which the loader also copies to ambient: the
    // tests expect blue 1 and alpha 0.75 there. An empty picture name leaves out the texture entry
    // altogether.
    std::string m = "Material { 0.5;0.25;1.0;0.75;; 8.0; 0.1;0.2;0.3;; 0.0;0.0;0.0;;";
    if (!picture.empty())
        m += " TextureFilename { \"" + picture + "\"; }";
    return m + " }\n";
}

} // namespace

TEST(MeshLoad, TwoMeshesShareOnePictureThroughTheManager) {
    TextureManager m;
    {
        // The inner block ends both meshes while the manager is still alive, so the check after it
        // can see that the last holder's destructor removed the entry.
        Mesh a, b;
        ASSERT_EQ(a.LoadX(kCube, 0, &m), 1);
        EXPECT_EQ(a.materialCount, 1u);
        EXPECT_EQ(a.faceCount, 12u);
        Texture* t = a.textures[0];
        EXPECT_EQ(t->refCount, 1);
        EXPECT_TRUE(t->HasImage());
        ASSERT_EQ(b.LoadScrambledXScaled("sample/mesh/cube_bin.x", 0, 0, &m), 1);
        // The binary twin names the same picture: one entry, two holders.
        EXPECT_EQ(b.textures[0], t);
        EXPECT_EQ(t->refCount, 2);
        // Releasing one of the two holders must only lower the count; the picture stays listed for
        // the other.
        a.Release();
        EXPECT_EQ(m.Names(), std::vector<std::string>{kCubePicture});
        EXPECT_EQ(t->refCount, 1);
    }
    EXPECT_TRUE(m.Names().empty());
}

TEST(MeshLoad, MaterialsTakeAmbientFromDiffuseAndMissingPicturesShareDammy) {
    TextureManager m;
    Mesh a, b;
    ASSERT_EQ(a.LoadX("sample/mesh/multi.x", 0, &m), 1);
    ASSERT_EQ(a.materialCount, 3u);
    EXPECT_FLOAT_EQ(a.materials[0].diffuse.r, 1);
    EXPECT_FLOAT_EQ(a.materials[0].ambient.r, 1);
    EXPECT_FLOAT_EQ(a.materials[1].ambient.g, 1);
    EXPECT_FLOAT_EQ(a.materials[1].ambient.r, 0);
    EXPECT_EQ(a.textures[0]->info.fileFormat, plat::gfx::ImageFileFormat::kDds);
    EXPECT_EQ(a.textures[0]->info.format, plat::gfx::PixelFormat::kDXT1);
    // The green material names no picture.
    Texture* dammy = a.textures[1];
    EXPECT_STREQ(dammy->Name(), "dammy");
    EXPECT_FALSE(dammy->HasImage());
    EXPECT_EQ(dammy->refCount, 1);
    ASSERT_EQ(b.LoadX("sample/mesh/multi.x", 0, &m), 1);
    EXPECT_EQ(b.textures[1], dammy);
    EXPECT_EQ(dammy->refCount, 2);
    // The names come back sorted, not in load order: the first material's picture is the DDS one,
    // yet it is listed last.
    EXPECT_EQ(m.Names(), (std::vector<std::string>{"dammy", "sample/mesh/cube.png", "sample/mesh/multi.dds"}));
}

TEST(MeshLoad, UnreadablePicturesFollowEachLoadersRule) {
    // The first material names a picture that does not exist and the second names none, so each
    // loader meets both cases in one file.
    const std::string materials = MaterialText("no/such/picture.png") + MaterialText("");
    const std::string plain = WriteMeshFile("missing.x", materials, 2, false);
    const std::string scrambled = WriteMeshFile("missing_s.x", materials, 2, true);
    TextureManager m;
    Mesh a, b, c, d;
    ASSERT_EQ(a.LoadX(plain.c_str(), 0, &m), 1);
    EXPECT_STREQ(a.textures[0]->Name(), "dammy");
    EXPECT_STREQ(a.textures[1]->Name(), "dammy");
    // Both materials of this one mesh hold the shared entry, and each is counted.
    EXPECT_EQ(a.textures[0]->refCount, 2);
    // Whole-size scrambled loading keeps an empty entry under the picture's own name.
    ASSERT_EQ(b.LoadScrambledX(scrambled.c_str(), kDataFileKey, &m), 1);
    EXPECT_STREQ(b.textures[0]->Name(), "no/such/picture.png");
    EXPECT_FALSE(b.textures[0]->HasImage());
    EXPECT_STREQ(b.textures[1]->Name(), "dammy");
    ASSERT_EQ(c.LoadScrambledXScaled(scrambled.c_str(), 0, kDataFileKey, &m), 1);
    EXPECT_STREQ(c.textures[0]->Name(), "dammy");
    // Without a manager every such texture is an empty standalone one.
    ASSERT_EQ(d.LoadX(plain.c_str(), 0, nullptr), 1);
    // No owner means that no manager counts this texture.
    EXPECT_EQ(d.textures[0]->owner, nullptr);
    EXPECT_FALSE(d.textures[0]->HasImage());
    EXPECT_FLOAT_EQ(d.materials[0].ambient.b, 1);
    EXPECT_FLOAT_EQ(d.materials[0].ambient.a, 0.75f);
    std::remove(plain.c_str());
    std::remove(scrambled.c_str());
}

TEST(MeshLoad, ShiftMinusOneLoadsNoPictures) {
    TextureManager m;
    Mesh mesh;
    ASSERT_EQ(mesh.LoadX("sample/mesh/multi.x", -1, &m), 1);
    // There is still one texture object per material, so code that indexes textures by material
    // needs no special case for a mesh loaded without pictures.
    ASSERT_EQ(mesh.textures.size(), 3u);
    for (Texture* t : mesh.textures) {
        EXPECT_EQ(t->owner, nullptr);
        EXPECT_FALSE(t->HasImage());
    }
    EXPECT_TRUE(m.Names().empty());
    ASSERT_EQ(mesh.LoadScrambledXScaled("sample/mesh/multi_s.x", -1, kDataFileKey, &m), 1);
    EXPECT_TRUE(m.Names().empty());
}

TEST(MeshLoad, ScrambledMeshesNeedTheRightKey) {
    TextureManager m;
    Mesh mesh;
    ASSERT_EQ(mesh.LoadScrambledX("sample/mesh/multi_s.x", kDataFileKey, &m), 1);
    EXPECT_EQ(mesh.faceCount, 12u);
    EXPECT_TRUE(mesh.textures[0]->HasImage());
    EXPECT_TRUE(mesh.textures[2]->HasImage());
    EXPECT_STREQ(mesh.textures[2]->Name(), "sample/mesh/cube_s.png");
    // A failed load leaves the mesh as it was.
    EXPECT_EQ(mesh.LoadScrambledX("sample/mesh/multi_s.x", kDataFileKey + 1, &m), 0);
    EXPECT_EQ(mesh.LoadX("no/such/mesh.x", 0, &m), 0);
    EXPECT_EQ(mesh.LoadScrambledXScaled("no/such/mesh.x", 0, kDataFileKey, &m), 0);
    EXPECT_EQ(mesh.materialCount, 3u);
    EXPECT_EQ(mesh.faceCount, 12u);
    // The failed loads neither dropped the mesh's hold on its picture nor added another one.
    EXPECT_EQ(mesh.textures[2]->refCount, 1);
}

TEST(MeshLoad, LoadingAgainReleasesThePreviousContents) {
    TextureManager m;
    Mesh mesh;
    ASSERT_EQ(mesh.LoadX(kCube, 0, &m), 1);
    mesh.BuildCollisionTriangles();
    ASSERT_EQ(mesh.LoadX(kCube, 0, &m), 1);
    // Loading the same file twice must end with one hold, not two: the old contents give theirs up
    // when the new ones take over.
    EXPECT_EQ(mesh.textures[0]->refCount, 1);
    ASSERT_EQ(mesh.LoadX("sample/mesh/quad.x", 0, &m), 1);
    EXPECT_EQ(m.Names(), std::vector<std::string>{"sample/mesh/quad.bmp"});
    // The old triangles described the cube, so they are dropped on loading and must be built again
    // before any query on the quad.
    EXPECT_EQ(mesh.collisionTriangles, nullptr);
    EXPECT_EQ(mesh.faceCount, 2u);
    mesh.Release();
    EXPECT_TRUE(m.Names().empty());
    EXPECT_EQ(mesh.materialCount, 0u);
}

TEST(MeshLoad, LargeMeshesKeepThirtyTwoBitIndicesForCollision) {
    for (const bool scrambled : {false, true}) {
        Mesh mesh;
        ASSERT_EQ(scrambled ? mesh.LoadScrambledXScaled("sample/mesh/big_s.x", -1, kDataFileKey, nullptr)
                            : mesh.LoadX("sample/mesh/big.x", -1, nullptr),
                  1);
        ASSERT_TRUE(mesh.mesh->index32);
        // A grid of 260 x 260 vertices, more than 16-bit indices can number.
        EXPECT_EQ(mesh.mesh->vertices.size(), 67600u);
        mesh.BuildCollisionTriangles();
        // The last quad lies at x 258..259, z 258..259: its vertices are numbered above 65,535.
        const CollisionTriangle& last = mesh.collisionTriangles[mesh.faceCount - 1];
        ExpectVec(last.p0, {258, 0, 259});
        ExpectVec(last.p1, {259, 0, 258});
        ExpectVec(last.p2, {258, 0, 258});
        float distance = 0;
        uint32_t triangle = 0;
        // Within the last quad the ray is at (0.7, 0.2). These add up to 0.9, less than 1, so it
        // falls on the triangle at the low corner, the mesh's last one.
        ASSERT_EQ(mesh.IntersectRay({258.7f, 5, 258.2f}, {0, -1, 0}, &distance, &triangle), 1);
        EXPECT_FLOAT_EQ(distance, 5);
        EXPECT_EQ(triangle, mesh.faceCount - 1);
    }
}

TEST_F(CubeTest, BoundsAndCollisionTrianglesOfTheCube) {
    ExpectVec(cube.boxMin, {-1, -1, -1});
    ExpectVec(cube.boxMax, {1, 1, 1});
    ExpectVec(cube.boxSize, {2, 2, 2});
    ExpectVec(cube.sphereCentre, {0, 0, 0});
    // The sphere reaches the cube's corners, and a corner (1, 1, 1) is sqrt(3) from the centre.
    EXPECT_NEAR(cube.sphereRadius, std::sqrt(3.0f), 1e-5f);
    ASSERT_NE(cube.collisionTriangles, nullptr);
    for (uint32_t i = 0; i < cube.faceCount; ++i) {
        // Each face plane lies 1 unit from the centre, so an outward normal dotted with the
        // triangle's midpoint gives about 1, and an inward one would give -1.
        const CollisionTriangle& t = cube.collisionTriangles[i];
        EXPECT_NEAR(plat::math::Length(t.normal), 1, 1e-5f);
        // Clockwise from outside: the normal points out of the cube.
        EXPECT_GT(plat::math::Dot(t.normal, (t.p0 + t.p1 + t.p2) * (1.0f / 3)), 0.3f) << i;
        ExpectVec(t.boxMin, plat::math::Minimize(plat::math::Minimize(t.p0, t.p1), t.p2));
    }
    ExpectVec(cube.collisionTriangles[0].normal, {0, 0, -1});
}

TEST_F(CubeTest, RayReportsTheNearerOfTwoFaces) {
    float distance = -1;
    uint32_t triangle = 99;
    ASSERT_EQ(cube.IntersectRay({0.2f, 0.1f, -5}, {0, 0, 2}, &distance, &triangle), 1);
    EXPECT_FLOAT_EQ(distance, 2); // 4 units in steps of 2
    EXPECT_LT(triangle, 2u);      // the front face, not the back one
    // From the other side the back face at z = 1 is nearer: 4 units away, with a direction of
    // length 1.
    ASSERT_EQ(cube.IntersectRay({0.2f, 0.1f, 5}, {0, 0, -1}, &distance, &triangle), 1);
    EXPECT_FLOAT_EQ(distance, 4);
    EXPECT_TRUE(triangle == 2 || triangle == 3);
    // From inside both sides count.
    ASSERT_EQ(cube.IntersectRay({0, 0, 0}, {1, 0, 0}, &distance, nullptr), 1);
    EXPECT_FLOAT_EQ(distance, 1);
    // Odd starting values show that a miss writes to neither output.
    distance = -7;
    triangle = 77;
    EXPECT_EQ(cube.IntersectRay({5, 5, -5}, {0, 0, 1}, &distance, &triangle), 0);
    EXPECT_EQ(distance, -7);
    EXPECT_EQ(triangle, 77u);
}

TEST_F(CubeTest, TransformedRayUsesTheMeshFrame) {
    // The cube now spans x from 8 to 12 and z from -2 to 2, so a ray from z = -10 travels 8 world
    // units.
    const plat::math::Matrix world = plat::math::MatrixScaling(2, 2, 2) * plat::math::MatrixTranslation(10, 0, 0);
    float distance = 0;
    uint32_t triangle = 0;
    // The result needs no scaling back: 4 mesh units divided by the direction's length of 0.5 is
    // 8, the same as in world units.
    ASSERT_EQ(cube.IntersectRayTransformed({10, 0, -10}, {0, 0, 1}, &distance, &triangle, world), 1);
    // In the mesh's frame the ray starts at z -5 with a direction of length 0.5.
    EXPECT_FLOAT_EQ(distance, 8);
    EXPECT_EQ(cube.IntersectRayTransformed({0, 0, -10}, {0, 0, 1}, &distance, &triangle, world), 0);
}

TEST_F(CubeTest, RayAgainstBoxes) {
    float distance = 0;
    ASSERT_EQ(cube.IntersectRayBounds({-5, 0.5f, 0.5f}, {1, 0, 0}, &distance), 1);
    EXPECT_FLOAT_EQ(distance, 4);
    // The box's top is at y = 2, so a ray falling from y = 10 meets it after 8. Turned upward, it
    // points away from the box and misses.
    ASSERT_EQ(IntersectRayBox({0, 0, 0}, {1, 2, 3}, {0.5f, 10, 1}, {0, -1, 0}, &distance), 1);
    EXPECT_FLOAT_EQ(distance, 8);
    EXPECT_EQ(IntersectRayBox({0, 0, 0}, {1, 2, 3}, {0.5f, 10, 1}, {0, 1, 0}, &distance), 0);
    Vec3 lo, hi;
    // Each axis is taken on its own, so a corner of the box need not be one of the triangle's
    // points.
    ComputeTriangleBounds({1, 5, -2}, {0, 7, 3}, {4, -1, 0}, &lo, &hi);
    ExpectVec(lo, {0, -1, -2});
    ExpectVec(hi, {4, 7, 3});
}

TEST_F(CubeTest, SphereOverAFaceIsPushedAlongItsNormal) {
    Vec3 centre{0.2f, 1.5f, 0.3f};
    float length = 0;
    Vec3 direction;
    // The centre is 0.5 above the top face and the radius is 1, so it moves up by the missing 0.5,
    // from y = 1.5 to 2.
    ASSERT_EQ(cube.PushOutSphere(&centre, 1, &length, &direction, &queue), 1);
    ExpectVec(centre, {0.2f, 2.0f, 0.3f});
    EXPECT_NEAR(length, 0.5f, 1e-5f);
    ExpectVec(direction, {0, 1, 0});
    // The side faces it overlaps only outside their interior wait for the edge pass, which finds nothing.
    EXPECT_GT(queue.count, 0);
    // This pass starts from the centre already moved by the first one, where the queued side faces
    // are no longer within reach. The length is set to 0 when nothing is pushed.
    EXPECT_EQ(cube.PushOutSphereEdges(&centre, 1, &length, &direction, &queue), 0);
    EXPECT_EQ(queue.count, 0);
    ExpectVec(centre, {0.2f, 2.0f, 0.3f});
    EXPECT_EQ(length, 0);
}

TEST_F(CubeTest, SphereTouchingOnlyAnEdgeIsPushedByTheEdgePass) {
    // Over the edge between the front and top faces at (x, 1, -1).
    Vec3 centre{0, 1.5f, -1.5f};
    float length = 0;
    Vec3 direction;
    // The centre is 0.5 from both face planes, but its foot on each lies outside the face, so this
    // pass only queues them and leaves the centre alone.
    EXPECT_EQ(cube.PushOutSphere(&centre, 1, &length, &direction, &queue), 0);
    EXPECT_GT(queue.count, 0);
    ExpectVec(centre, {0, 1.5f, -1.5f});
    ASSERT_EQ(cube.PushOutSphereEdges(&centre, 1, &length, &direction, &queue), 1);
    EXPECT_EQ(queue.count, 0);
    const float s = std::sqrt(0.5f);
    ExpectVec(direction, {0, s, -s}, 1e-3f);
    // The edge is sqrt(0.5), about 0.707, from the centre, so the push is 1 - 0.707 = 0.293,
    // directly away from the edge.
    EXPECT_NEAR(length, 1 - s, 1e-3f);
    EXPECT_NEAR(plat::math::Length(centre - Vec3{0, 1, -1}), 1, 1e-3f);
}

TEST_F(CubeTest, SphereNearACornerIsPushedAwayFromIt) {
    // The centre is 0.4 past the corner on each axis, 0.4 * sqrt(3) = 0.693 away. That is within
    // the radius, though it lies over no face and beside no edge, so the corner alone sets the
    // direction.
    Vec3 centre{1.4f, 1.4f, -1.4f};
    float length = 0;
    Vec3 direction;
    EXPECT_EQ(cube.PushOutSphere(&centre, 1, &length, &direction, &queue), 0);
    ASSERT_EQ(cube.PushOutSphereEdges(&centre, 1, &length, &direction, &queue), 1);
    const float s = 1 / std::sqrt(3.0f);
    ExpectVec(direction, {s, s, -s}, 1e-3f);
    EXPECT_NEAR(plat::math::Length(centre - Vec3{1, 1, -1}), 1, 1e-3f);
}

TEST_F(CubeTest, PushOutNeedsAQueueAndWorksInWorldSpace) {
    Vec3 centre{0.2f, 1.5f, 0.3f};
    float length = 0;
    Vec3 direction;
    // Without a queue the first pass refuses to work, even though this sphere would be pushed by
    // the top face.
    EXPECT_EQ(cube.PushOutSphere(&centre, 1, &length, &direction, nullptr), 0);
    ExpectVec(centre, {0.2f, 1.5f, 0.3f});

    // The cube turned on its side (its top now faces -x) and moved.
    const plat::math::Matrix world =
        plat::math::MatrixRotationZ(plat::math::kPi / 2) * plat::math::MatrixTranslation(0, 10, 0);
    // The turned top lies at x = -1 and the centre 0.5 beyond it, so the push goes along world -x
    // to -2. Direction, length and centre all come back in world space.
    Vec3 world_centre{-1.5f, 10.2f, 0.3f};
    ASSERT_EQ(cube.PushOutSphereTransformed(&world_centre, 1, &length, &direction, &queue, world), 1);
    ExpectVec(direction, {-1, 0, 0});
    EXPECT_NEAR(length, 0.5f, 1e-5f);
    ExpectVec(world_centre, {-2.0f, 10.2f, 0.3f});
    // The result does not matter here; the call has to be made so that the queue is emptied.
    cube.PushOutSphereEdgesTransformed(&world_centre, 1, &length, &direction, &queue, world);
    EXPECT_EQ(queue.count, 0);
}

TEST(MeshProcessing, AdjacencyLinksFacesAcrossSplitVertices) {
    Mesh mesh;
    EXPECT_EQ(mesh.GenerateAdjacency(0, 1000), 0);
    ASSERT_EQ(mesh.LoadX(kCube, -1, nullptr), 1);
    EXPECT_EQ(mesh.adjacency, nullptr); // not worked out until asked for
    ASSERT_NE(mesh.GetAdjacency(), nullptr);
    EXPECT_EQ(mesh.GetAdjacency(), mesh.adjacency.get());
    const std::vector<uint32_t> asked = *mesh.GetAdjacency();
    // The size is given in bytes: 12 faces with 3 entries of 4 bytes need 144, and 140 is refused.
    EXPECT_EQ(mesh.GenerateAdjacency(0, 12 * 12 - 4), 0); // too small for three entries a face
    ASSERT_EQ(mesh.GenerateAdjacency(0, 12 * 12), 1);
    const std::vector<uint32_t>& adj = *mesh.adjacency;
    EXPECT_EQ(adj, asked);
    // A closed cube: every edge of every face has a neighbour.
    for (uint32_t f = 0; f < 12; ++f) {
        // Entry 3 * f + k names the face across edge k of face f.
        for (int k = 0; k < 3; ++k) {
            const uint32_t n = adj[3 * f + k];
            ASSERT_LT(n, 12u) << "face " << f << " edge " << k;
            // Adjacency is mutual.
            EXPECT_TRUE(adj[3 * n] == f || adj[3 * n + 1] == f || adj[3 * n + 2] == f);
        }
    }
    Mesh quad;
    ASSERT_EQ(quad.LoadX("sample/mesh/quad.x", -1, nullptr), 1);
    // The two triangles meet at edge 2 of face 0 and edge 0 of face 1; the four outer edges have
    // no neighbour and hold 0xFFFFFFFF.
    EXPECT_EQ(*quad.GetAdjacency(), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST(MeshProcessing, WeldOptimiseNormalsAndCleanChangeTheGeometry) {
    Mesh mesh;
    // With nothing loaded, each step reports 0 instead of touching missing geometry.
    EXPECT_EQ(mesh.WeldVertices(0, nullptr), 0);
    EXPECT_EQ(mesh.ComputeNormals(), 0);
    EXPECT_EQ(mesh.Clean(0), 0);
    EXPECT_EQ(mesh.OptimizeInPlace(kOptimizeAttrSort), 0);
    ASSERT_EQ(mesh.LoadX("sample/mesh/multi.x", -1, nullptr), 1);
    ASSERT_NE(mesh.GetAdjacency(), nullptr); // each step keeps it up to date from here on
    ASSERT_EQ(mesh.mesh->vertices.size(), 24u);
    ASSERT_EQ(mesh.OptimizeInPlace(kOptimizeAttrSort | kOptimizeCompact), 1);
    EXPECT_TRUE(std::is_sorted(mesh.mesh->attributes.begin(), mesh.mesh->attributes.end()));
    // Limits of 2 on normals and texture coordinates let the separate corners of neighbouring
    // faces match, so position alone decides and 24 vertices become the cube's 8.
    const WeldEpsilons loose{1e-4f, 2.0f, 2.0f};
    ASSERT_EQ(mesh.WeldVertices(0, &loose), 1);
    EXPECT_EQ(mesh.mesh->vertices.size(), 8u);
    // Each vertex is now shared by three sides, so its normal points along the diagonal, the same
    // way as its position from the centre.
    ASSERT_EQ(mesh.ComputeNormals(), 1);
    for (const plat::xfile::Vertex& v : mesh.mesh->vertices)
        ExpectVec(v.normal, plat::math::Normalize(v.position), 1e-4f);
    mesh.BuildCollisionTriangles();
    float distance = 0;
    ASSERT_EQ(mesh.IntersectRay({0.2f, 0.1f, -5}, {0, 0, 1}, &distance, nullptr), 1);
    EXPECT_FLOAT_EQ(distance, 4);
    // Clean drops faces that repeat a vertex.
    mesh.mesh->indices[1] = mesh.mesh->indices[0];
    ASSERT_EQ(mesh.Clean(0), 1);
    EXPECT_EQ(mesh.faceCount, 11u);
    EXPECT_EQ(mesh.mesh->FaceCount(), 11u);
    // The buffer keeps its size for 12 faces although 11 remain; the unused tail is filled with
    // the no-neighbour value.
    EXPECT_EQ(mesh.adjacency->size(), 12u * 3); // the same buffer, in and out
    for (uint32_t k = 11 * 3; k < 12 * 3; ++k)
        EXPECT_EQ((*mesh.adjacency)[k], 0xFFFFFFFFu) << "entry " << k << " of the dropped face";
    for (uint32_t k = 0; k < 11 * 3; ++k)
        EXPECT_TRUE((*mesh.adjacency)[k] < 11u || (*mesh.adjacency)[k] == 0xFFFFFFFFu);
}

// Two triangles of a quad with their own corners: 3 sits on 2 with a slightly bent normal, 4 on 1 with a
// bent normal and another texture coordinate.
void MakeSplitQuad(Mesh* mesh) {
    // Old contents go first, since anything worked out from them would not fit the hand-made
    // geometry. No adjacency is built here.
    mesh->Release();
    mesh->mesh = std::make_unique<MeshGeometry>();
    const Vec3 n{0, 0, -1};
    mesh->mesh->vertices = {{{0, 0, 0}, n, {0, 0}},
                            {{1, 0, 0}, n, {1, 0}},
                            {{0, 1, 0}, n, {0, 1}},
                            {{0, 1, 0}, {0.1f, 0, -1}, {0, 1}},
                            {{1, 0, 0}, {0, 0.1f, -1}, {0.5f, 0}},
                            {{1, 1, 0}, n, {1, 1}}};
    mesh->mesh->indices = {0, 1, 2, 3, 4, 5};
    mesh->mesh->attributes = {0, 0};
}

TEST(MeshProcessing, WeldFlagsChooseWhatIsMergedAndWhatIsKept) {
    // Corner 3's normal is off by 0.1, within the 0.2 allowed, so it can merge with 2. Corner 4's
    // texture coordinate is off by 0.5 against 0.01, so it stays separate from 1.
    const WeldEpsilons eps{1e-4f, 0.2f, 0.01f};
    const WeldEpsilons exact{};
    struct Case {
        const char* name;
        uint32_t flags;
        const WeldEpsilons* eps;
        size_t vertices;
        std::vector<uint32_t> indices;
        bool bentNormalMatched; // corner 4's normal took corner 1's
    };
    // After a merge the vertices are renumbered without gaps: with corner 3 folded into 2, corners
    // 4 and 5 become 3 and 4. Welding all goes by position and needs no epsilons, leaving the
    // quad's 4 corners.
    const Case cases[] = {
        {"within every epsilon", 0, &eps, 5, {0, 1, 2, 2, 3, 4}, false},
        {"exact", 0, &exact, 6, {0, 1, 2, 3, 4, 5}, false},
        {"weld all", kWeldAll, nullptr, 4, {0, 1, 2, 2, 1, 3}, false},
        {"partial matches", kWeldPartialMatches, &eps, 5, {0, 1, 2, 2, 3, 4}, true},
        {"partial, keep vertices", kWeldPartialMatches | kWeldDoNotRemoveVertices, &eps, 6, {0, 1, 2, 3, 4, 5}, true},
        {"keep vertices needs partial", kWeldDoNotRemoveVertices, &eps, 5, {0, 1, 2, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        MakeSplitQuad(&mesh);
        ASSERT_EQ(mesh.WeldVertices(c.flags, c.eps), 1);
        const MeshGeometry& g = *mesh.mesh;
        ASSERT_EQ(g.vertices.size(), c.vertices);
        EXPECT_EQ(g.indices, c.indices);
        const plat::xfile::Vertex& corner4 = g.vertices[g.indices[4]];
        // Here corner 4 has become vertex 1 itself, so it has no normal or texture coordinate of
        // its own to check.
        if (c.flags & kWeldAll)
            continue;
        ExpectVec(corner4.normal, c.bentNormalMatched ? Vec3{0, 0, -1} : Vec3{0, 0.1f, -1});
        EXPECT_FLOAT_EQ(corner4.texCoord.x, 0.5f); // too far apart to match
        ExpectVec(g.vertices[g.indices[3]].normal,
                  c.bentNormalMatched || c.vertices < 6 ? Vec3{0, 0, -1} : Vec3{0.1f, 0, -1});
    }
}

TEST(MeshProcessing, ProgressiveMeshNeedsAdjacencyAndCanReplaceTheMesh) {
    Mesh mesh;
    EXPECT_EQ(mesh.GenerateProgressiveMesh(nullptr, nullptr, 1, 0, 0), 0);
    ASSERT_EQ(mesh.LoadX(kCube, -1, nullptr), 1);
    // A loaded mesh has its adjacency when the progressive mesh asks for it.
    Mesh loaded;
    ASSERT_EQ(loaded.LoadX(kCube, -1, nullptr), 1);
    EXPECT_EQ(loaded.GenerateProgressiveMesh(nullptr, nullptr, 1, 0, 0), 1);
    // A mesh made by hand has no adjacency until one is generated.
    std::unique_ptr<MeshGeometry> geometry = std::move(mesh.mesh);
    mesh.Release();
    mesh.mesh = std::move(geometry);
    EXPECT_EQ(mesh.GenerateProgressiveMesh(nullptr, nullptr, 1, 0, 0), 0);
    ASSERT_EQ(mesh.GenerateAdjacency(0, 12 * 12), 1);
    // The last argument of 1 replaces the mesh: the geometry pointer is empty afterwards and only
    // the progressive mesh remains.
    ASSERT_EQ(mesh.GenerateProgressiveMesh(nullptr, nullptr, 1, 0, 1), 1);
    EXPECT_EQ(mesh.mesh, nullptr);
    ASSERT_NE(mesh.progressiveMesh, nullptr);
    EXPECT_EQ(mesh.progressiveMesh->FaceCount(), 12u);
    // Without the mesh, bounds and collision stay as they were.
    mesh.ComputeBounds();
    mesh.BuildCollisionTriangles();
    EXPECT_EQ(mesh.collisionTriangles, nullptr);
}
