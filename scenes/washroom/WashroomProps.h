#pragma once
// Small props that answer a tap, a dropped object or time: a tissue box, the towel rail, a mud
// patch that comes back, a dirt patch that water washes off, a bucket that swings, a bucket's
// sand sounds and a cabinet side that catches what falls against it. Only the towel rail needs
// the washroom; the others go wherever a scene wants them.

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Image.h"

namespace hv {

/// A tissue box: each tap pulls out one more tissue, five at most per visit.
class TissueController : public Component {
 public:
  Ref<GameObject> TissuePrefab;
  Ref<Transform> TissueMask;
  Ref<GameObject> _tempTissue;
  int count = 0;
  void TissueBoxClicked();
};

/// The towel rail: the towel brought back to it hangs there again.
class TowelCollider : public Component {
 public:
  void OnTriggerEnter2D(Collider2D* other) override;
};

/// A mud patch that comes back a while after it is called for.
class MudController : public Component {
 public:
  void enabledMud();
  void MudOn();
};

/// A patch of dirt: every touch of water fades it a tenth; washed away, it comes back later.
class WaterSplashCollider : public Component {
 public:
  Ref<Image> myImage;
  void Start() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void ResetAgain();
};

/// A bucket that turns to face the other way every 3 s.
class WaterBucket : public Component {
 public:
  bool isPositive = true;
  void Start() override;
  void ChangeScale();
};

/// The sand sounds of a bucket, called by the bucket's animation.
class BucketSoundController : public Component {
 public:
  AudioClipPtr sand1, sand2;
  Ref<AudioSource> myAudio;
  void Start() override;
  void SandInPlay();
  void SandOutPlay();

 private:
  void PlayClip(const AudioClipPtr& clip);
};

/// A cabinet side: things that fall against it stay there, except the characters.
class CabinetLeftCollider : public Component {
 public:
  void OnCollisionEnter2D(const Collision2D& collision) override;
};

}  // namespace hv
