"""Each voice's own output beside the mix, and the mute mask."""

import numpy
import pytest

import quavette
from conftest import corpus_tune, tone_tune, tool_samples


@pytest.mark.parametrize("key, song, start", [("builtin", None, 0), ("go_go_dash", None, 1.5), ("himn", 1, 0),
                                               ("mission_x", 4, 0.25)])
def test_the_mix_beside_the_voices_is_the_render(key, song, start, builtin_tune, tmp_path):
    path = builtin_tune if key == "builtin" else corpus_tune(key)
    tune = quavette.Tune(path)
    mix, voices = tune.voices(2, song=song, start=start)
    args = ["-t", "2", "-b", str(start)] + (["-s", song] if song else [])
    assert mix.tobytes() == tool_samples(tmp_path, path, *args).tobytes()
    assert voices.shape == (3, len(mix)) and voices.dtype == numpy.int16
    assert tune.position == quavette.parse_time(str(start)) + len(mix)
    # The same span twice is the same, and a real tune's voices all play.
    again_mix, again = tune.voices(2, song=song, start=start)
    assert again.tobytes() == voices.tobytes() and again_mix.tobytes() == mix.tobytes()
    assert all(numpy.any(v) for v in voices)


def test_the_mask_leaves_voices_out_of_the_mix(write_tune, tmp_path):
    # No voice of the tone tune goes through the filter, so the mix is a
    # sum over the voices heard: what muting some voices takes away, muting
    # the others leaves.
    path = write_tune(tone_tune())
    tune = quavette.Tune(path)
    mixes = {}
    for mask in (0, 0b001, 0b110, 0b111, 0b010, 0b101):
        tune.muted = mask
        assert tune.muted == mask
        mixes[mask], voices = tune.voices(1)
        if mask == 0:
            heard = voices
        # A muted voice still runs and has its own output.
        assert voices.tobytes() == heard.tobytes()
        assert tune.render(1).tobytes() == mixes[mask].tobytes()
    wide = {mask: mix.astype(numpy.int32) for mask, mix in mixes.items()}
    assert numpy.array_equal(wide[0b001] + wide[0b110], wide[0] + wide[0b111])
    assert numpy.array_equal(wide[0b010] + wide[0b101], wide[0] + wide[0b111])
    assert len({mix.tobytes() for mix in mixes.values()}) == len(mixes)
    tune.muted = {2, 3}
    assert tune.muted == 0b110 and tune.render(1).tobytes() == mixes[0b110].tobytes()
    # Kept across songs and starts, until it is cleared.
    tune.start(1)
    assert tune.render(1).tobytes() != quavette.Tune(path).render(1, song=1).tobytes()
    tune.muted = ()
    assert tune.render(1).tobytes() == tool_samples(tmp_path, path, "-s", "1", "-t", "1").tobytes()


@pytest.mark.parametrize("value, error", [(8, ValueError), (-1, ValueError), ({0}, ValueError), ({4}, ValueError),
                                          (True, TypeError), (["1"], ValueError)])
def test_wrong_masks_are_refused(value, error, builtin_tune):
    tune = quavette.Tune(builtin_tune)
    with pytest.raises(error):
        tune.muted = value
    assert tune.muted == 0


def test_the_chips_on_offer(builtin_tune):
    tune = quavette.Tune(builtin_tune)
    assert tune.chip == "plain" == quavette.Tune(builtin_tune, chip="plain").chip
    assert quavette.CHIPS[0] == "plain"
    for chip in ("6581", "8580", "auto"):
        if chip in quavette.CHIPS:
            other = quavette.Tune(builtin_tune, chip=chip)
            assert other.render(1).tobytes() != tune.render(1).tobytes()
        else:
            with pytest.raises(ValueError, match="not offered"):
                quavette.Tune(builtin_tune, chip=chip)
