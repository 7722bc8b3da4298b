"""Tunes on threads: each bit for bit what it renders alone."""

import concurrent.futures

import quavette
from conftest import corpus_tune, counter_tune, tone_tune
import pytest


def tunes(builtin, write_tune):
    """Eight tunes of different kinds, from the corpus when it is there."""
    paths = [builtin, write_tune(tone_tune(), "tones.sid"), write_tune(counter_tune(), "counter.sid")]
    for key in ("mission_x", "go_go_dash", "himn", "intro", "alloyrun"):
        try:
            paths.append(corpus_tune(key))
        except pytest.skip.Exception:
            paths.append(write_tune(tone_tune(songs=5, start=len(paths) % 5 + 1), "tones-%d.sid" % len(paths)))
    return paths


def work(path):
    tune = quavette.Tune(path, machine="compatible" if path.endswith("Mission_X.sid") else "simple")
    samples = tune.render(3, start=0.5)
    writes = tune.writes(calls=60)
    return samples.tobytes(), writes.tobytes(), tune.frames(calls=60).tobytes()


def test_threads_render_what_each_renders_alone(builtin_tune, write_tune):
    paths = tunes(builtin_tune, write_tune)
    alone = [work(path) for path in paths]
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(paths)) as pool:
        for _ in range(2):
            assert list(pool.map(work, paths)) == alone


def test_one_tune_shared_by_threads_stays_whole(write_tune):
    # Calls on one Tune from several threads wait for each other; every
    # render still starts its own song afresh.
    tune = quavette.Tune(write_tune(tone_tune(songs=3)))
    expected = {song: tune.render(0.5, song=song).tobytes() for song in (1, 2, 3)}
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        results = list(pool.map(lambda song: (song, tune.render(0.5, song=song).tobytes()), [1, 2, 3] * 8))
    assert all(samples == expected[song] for song, samples in results)
